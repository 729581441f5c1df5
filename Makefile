# SPDX-License-Identifier: GPL-3.0-or-later
# The newcomer's entry points: `make run`, `make test`, `make bench`; the rest is what CI runs.
.PHONY: deps configure build run test test-cluster bench package asan tsan lint fuzz clean

# CI sets WERROR=ON (compiler warnings stop the build); a newcomer's build only prints them.
WERROR ?= OFF

deps:
	@scripts/install-deps.sh

build/build.ninja: | deps
	cmake --preset default -DSONOGLYPH_WERROR=$(WERROR)

configure: deps
	cmake --preset default -DSONOGLYPH_WERROR=$(WERROR)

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
	cmake --preset asan -DSONOGLYPH_WERROR=$(WERROR)
	cmake --build --preset asan
	ctest --preset asan

# The tests that start threads (ctest label "threads") under ThreadSanitizer; suppressions in tests/tsan.supp.
tsan: deps
	cmake --preset tsan -DSONOGLYPH_WERROR=$(WERROR)
	cmake --build --preset tsan
	ctest --preset tsan

# clang-tidy (checks in .clang-tidy) over the project's sources and a clang-format check, warnings as errors.
lint: build
	scripts/lint.sh build

# Builds the fuzz targets; run one with build-fuzz/open_memory_fuzz (or ini_reader_fuzz) -max_total_time=300 CORPUS_DIR
fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz

clean:
	rm -rf build build-asan build-tsan build-fuzz
