# The two entry points of the README. Everything else is CMake presets and
# the scripts under tools/ and fuzz/.
.PHONY: build build-tests run test unit asan-test fuzz lint package bench bench-micro clean

FUZZ_SECONDS ?= 60
# Every core, for the build and for ctest; JOBS=2 make test to share the machine.
JOBS ?= $(shell nproc)
# The nested makes of CMake's build would each announce their directory.
MAKEFLAGS += --no-print-directory
# Two package builds of one commit are the same bytes: every date in the
# package is the last commit's. Outside a git checkout CPack's own clock is used.
SOURCE_DATE_EPOCH ?= $(shell git log -1 --format=%ct 2>/dev/null)
# The package's maintainer: LSNET_MAINTAINER="Name <address>", else
# DEBFULLNAME and DEBEMAIL (as Debian's own tools take them), else git's
# user. Without any of them `make package` stops and says so.
LSNET_MAINTAINER ?= $(shell n="$${DEBFULLNAME:-$$(git config user.name 2>/dev/null)}"; \
  e="$${DEBEMAIL:-$$(git config user.email 2>/dev/null)}"; [ -n "$$n" ] && [ -n "$$e" ] && echo "$$n <$$e>")

# Only the program: no test tool is needed to build, run, install or package it.
build:
	cmake --preset release
	cmake --build --preset release --target lsnet -j $(JOBS)

build-tests: build
	cmake --build --preset release -j $(JOBS)

run: build
	./build/release/lsnet $(ARGS)

# Static analysis, then every parser under the fuzzer, then the whole suite
# (unit and system cases) under the sanitizers, and last the release suite.
test: build-tests lint fuzz asan-test
	ctest --preset release -j $(JOBS)

unit: build-tests
	ctest --preset release -LE system -j $(JOBS)

asan-test:
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

fuzz:
	fuzz/run.sh $(FUZZ_SECONDS)

lint:
	tools/lint.sh

package: build
	$(if $(LSNET_MAINTAINER),cmake --preset release "-DLSNET_MAINTAINER=$(LSNET_MAINTAINER)" >/dev/null)
	cd build/release && $(if $(SOURCE_DATE_EPOCH),SOURCE_DATE_EPOCH=$(SOURCE_DATE_EPOCH)) cpack -G DEB

# Benchmarks are run by hand (as root for the whole report), never by the tests.
bench: build
	python3 bench/run.py 10 100 250

bench-micro:
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DLSNET_BENCH=ON -DBUILD_TESTING=OFF
	cmake --build build/bench -j $(JOBS)
	./build/bench/bench/micro/lsnet_micro

clean:
	rm -rf build
