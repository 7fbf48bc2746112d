# The two entry points of the README. Everything else is CMake presets.
.PHONY: build run test asan-test clean

build:
	cmake --preset release
	cmake --build --preset release

run: build
	./build/release/lsnet $(ARGS)

test: build
	ctest --preset release

asan-test:
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan

clean:
	rm -rf build
