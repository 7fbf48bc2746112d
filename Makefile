# The two entry points of the README. Everything else is CMake presets and
# the scripts under tools/ and fuzz/.
.PHONY: build run test unit asan-test fuzz lint package bench bench-micro clean

FUZZ_SECONDS ?= 60

build:
	cmake --preset release
	cmake --build --preset release

run: build
	./build/release/lsnet $(ARGS)

# Static analysis, then every parser under the fuzzer, then the whole suite
# (unit and system cases) under the sanitizers, and last the release suite.
test: build lint fuzz asan-test
	ctest --preset release

unit: build
	ctest --preset release -LE system

asan-test:
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan

fuzz:
	fuzz/run.sh $(FUZZ_SECONDS)

lint:
	tools/lint.sh

package: build
	cd build/release && cpack -G DEB

# Benchmarks are run by hand (as root for the whole report), never by the tests.
bench: build
	python3 bench/run.py 10 100 250

bench-micro:
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DLSNET_BENCH=ON -DLSNET_TESTS=OFF
	cmake --build build/bench
	./build/bench/bench/micro/lsnet_micro

clean:
	rm -rf build
