# The newcomer's entry points: `make run`, `make test`, `make bench`.
.PHONY: deps configure build run test test-cluster bench package asan fuzz clean

deps:
	@scripts/install-deps.sh

build/build.ninja: | deps
	cmake --preset default

configure: deps
	cmake --preset default

build: deps build/build.ninja
	cmake --build --preset default

run: build
	scripts/run.sh

test: build
	ctest --preset default

# The catalogue as a Slurm job array on a local single-node cluster, over GNU parallel,
# and resumed after a kill (needs root for the Slurm daemons; a few minutes).
test-cluster: build
	tests/cluster/cluster_test.sh

bench: build
	bench/run.sh

# The .deb: build/sonoglyph_<version>_<arch>.deb (`make test` checks one built the same way).
package: build
	cmake --build --preset default --target package

# Every test once more, the window's included, under AddressSanitizer and UndefinedBehaviorSanitizer.
asan: deps
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan

# Builds the fuzz targets; run one with build-fuzz/open_memory_fuzz (or ini_reader_fuzz) -max_total_time=300 CORPUS_DIR
fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz

clean:
	rm -rf build build-asan build-fuzz
