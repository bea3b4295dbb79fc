# make demo: set up, build and run the demo host on its built-in scene.
# make test: set up, build and run every test.
# make ci:   make test, then the sanitizer builds and a short fuzz pass.
# make bench: what the benchmarks need, then every benchmark pinned to one
#            core, and one table of their ratios.
JOBS ?= $(shell nproc)

.PHONY: deps build demo test asan tsan fuzz ci bench clean

deps:
	./scripts/install-deps

build: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

demo: build
	./build/default/tools/demo_host/zelmov-host

test: build
	ctest --preset default

asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan

# The module and the host tests only, threads test included.
tsan: deps
	cmake --preset tsan
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	./scripts/fuzz-smoke build/fuzz

bench:
	./scripts/install-deps --bench
	cmake --preset default
	cmake --build --preset default -j $(JOBS)
	./scripts/run-bench build/default

ci: test asan tsan fuzz

clean:
	rm -rf build
