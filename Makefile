# The two entry points of the README. Everything else is CMake presets and
# the scripts under tools/ and fuzz/.
.PHONY: build build-tests run test unit asan-test fuzz lint package bench bench-micro clean \
  packages-build packages-test

FUZZ_SECONDS ?= 60
# Every core, for the build and for ctest; JOBS=2 make test to share the machine.
JOBS ?= $(shell nproc)
# The nested makes of CMake's build would each announce their directory.
MAKEFLAGS += --no-print-directory
# The package's maintainer: LSNET_MAINTAINER="Name <address>", else
# DEBFULLNAME and DEBEMAIL (as Debian's own tools take them), else git's
# user. Without any of them `make package` stops and says so, before it
# builds anything.
LSNET_MAINTAINER ?= $(shell n="$${DEBFULLNAME:-$$(git config user.name 2>/dev/null)}"; \
  e="$${DEBEMAIL:-$$(git config user.email 2>/dev/null)}"; [ -n "$$n" ] && [ -n "$$e" ] && echo "$$n <$$e>")

# $(call quietly,LOG,COMMAND): COMMAND with its output in LOG, shown only
# when it fails: the report of `make run` is what its reader wants to see.
quietly = if ! $(2) >$(1) 2>&1; then cat $(1); exit 1; fi

# The Debian packages of tools/packages, as PROBE:PACKAGE, of the lines
# whose first word is one of $(1).
packages = $(shell awk -v who=' $(1) ' '$$1 ~ /^[a-z]/ && NF >= 3 && index(who, " " $$1 " ") { print $$3 ":" $$2 }' tools/packages)

# Before anything is built, what the build or the tests need is there, or
# is installed (as root with apt-get), or the target stops and names it.
packages-build:
	@tools/need_packages.sh "the build" $(call packages,run)
packages-test:
	@tools/need_packages.sh "make test" $(call packages,run package test)

# Configured once, and again only when the presets change: CMake runs
# itself again from the build when a CMakeLists.txt changes.
build/release/CMakeCache.txt: CMakePresets.json | packages-build
	@echo "configuring and building build/release (logs there)"
	@mkdir -p build/release
	@$(call quietly,build/release/configure.log,cmake --preset release)
	@touch $@

# Only the program: no test tool is needed to build, run, install or package it.
build: build/release/CMakeCache.txt
	@$(call quietly,build/release/build.log,cmake --build --preset release --target lsnet -j $(JOBS))

build-tests: build
	@$(call quietly,build/release/build.log,cmake --build --preset release -j $(JOBS))

run: build
	@./build/release/lsnet $(ARGS)

# $(call ctest,PRESET,ARGS): ctest over a preset's build, then its failed
# tests with their output, its skipped tests with their reasons and the
# counts (tools/ctest_summary.sh), with ctest's exit status.
ctest = junit=$(CURDIR)/build/$(1)/Testing/junit.xml; rm -f "$$junit"; \
  ctest --preset $(1) -j $(JOBS) --output-junit "$$junit" $(2); status=$$?; \
  tools/ctest_summary.sh "$$junit"; exit $$status

# Static analysis, then every parser under the fuzzer, then the whole suite
# (unit and system cases) under the sanitizers, and last the release suite:
# a line per stage and its progress, the summary at the end (tools/check.sh).
test: packages-test
	@JOBS=$(JOBS) FUZZ_SECONDS=$(FUZZ_SECONDS) tools/check.sh

unit: build-tests
	@$(call ctest,release,-LE system)

asan-test:
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	@$(call ctest,asan)

fuzz:
	fuzz/run.sh $(FUZZ_SECONDS)

lint:
	tools/lint.sh

# What packaging runs beyond the build's own tools, each as TOOL:PACKAGE
# with the Debian package that has it (tools/packages says what each is for).
PACKAGE_TOOLS = $(call packages,package)

# The package is made in a build of its own (the package preset) that holds
# lsnet and nothing else: cpack builds every target of a tree before it
# installs it, which in the release tree means every test. The dates in the
# package come from the source tree (cmake/cpack_checks.cmake), unless
# SOURCE_DATE_EPOCH is set. The maintainer and the tools are checked first,
# so that nothing is built for a package that cannot be made.
package:
	@$(if $(strip $(LSNET_MAINTAINER)),:,echo 'lsnet: the Debian package needs a maintainer, "Name <address>": run' \
	  '`make package LSNET_MAINTAINER="Name <address>"`, or set DEBFULLNAME and DEBEMAIL, or' \
	  "configure git's user.name and user.email." >&2; exit 1)
	@missing=; for pair in $(PACKAGE_TOOLS); do \
	  command -v "$${pair%%:*}" >/dev/null || missing="$${missing:+$$missing, }$${pair%%:*} (Debian: $${pair#*:})"; \
	done; [ -z "$$missing" ] || { echo "lsnet: the Debian package needs tools that are not installed: $$missing" >&2; exit 1; }
	cmake --preset package "-DLSNET_MAINTAINER=$(LSNET_MAINTAINER)" >/dev/null
	cmake --build --preset package -j $(JOBS)
	cd build/package && cpack -G DEB

# Benchmarks are run by hand (as root for the whole report), never by the tests.
bench: build
	python3 bench/run.py 10 100 250

bench-micro:
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DLSNET_BENCH=ON -DBUILD_TESTING=OFF
	cmake --build build/bench -j $(JOBS)
	./build/bench/bench/micro/lsnet_micro

clean:
	rm -rf build
