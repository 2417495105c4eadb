# Glimbo: everything is set up by these targets on a fresh Debian machine.
JOBS ?= $(shell nproc)
CMAKE_COMMON = -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON

.PHONY: deps run build test fuzz bench snapshots clean

deps:
	@bash scripts/install-deps.sh

build/release/build.ninja: | deps
	cmake -S . -B build/release $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release

build/test/build.ninja: | deps
	cmake -S . -B build/test $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DGLIMBO_SANITIZE=ON

build: deps build/release/build.ninja
	cmake --build build/release -j $(JOBS) --target glimbo

run: build
	./build/release/glimbo

test: deps build/test/build.ninja
	cmake --build build/test -j $(JOBS)
	cd build/test && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Parsers of outside input, fuzzed briefly (clang, libFuzzer).
fuzz: deps
	bash Tests/Fuzz/build.sh build/fuzz 10

bench: deps build/release/build.ninja
	cmake --build build/release -j $(JOBS) --target glimbo_bench
	bash Bench/run.sh build/release

snapshots: build
	QT_QPA_PLATFORM=offscreen ./build/release/glimbo --snapshot-demo snapshots

clean:
	rm -rf build
