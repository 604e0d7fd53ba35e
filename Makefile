# The two ways in: `make run` and `make test`. Both install what is missing first.
BUILD         ?= build
TEST_BUILD    ?= build-test
PACKAGE_BUILD ?= build-package
JOBS       ?= $(shell nproc)

FUZZ_SECONDS ?= 10

PREFIX ?= /usr/local

.PHONY: all deps build run test lint bench bench-decode bench-decode-jobs bench-wavegain bench-loudness bench-replaygain bench-tagged-gain fuzz fuzz-smoke install package check-package screenshot clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/scorch

test: deps
	cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSCORCH_TESTS=ON -DSCORCH_SANITIZE=ON
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory fuzz-smoke

# Includes run one way, down the floors and tiers; names follow Qt's style (.clang-tidy);
# the code is formatted as .clang-format says (scripts/lint.sh).
lint: deps
	scripts/lint.sh

# Every fuzz target runs a few seconds so none can rot.
fuzz-smoke: deps
	fuzz/run-all.sh 3

# make fuzz FUZZ_SECONDS=600 runs each target for that long.
fuzz: deps
	fuzz/run-all.sh $(FUZZ_SECONDS)

bench: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DSCORCH_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	build-bench/bench/scorch_bench

# The decode stage of a burn (scorch --toc) against the same decoders run by a shell script.
bench-decode: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DSCORCH_BENCH=ON
	cmake --build build-bench -j $(JOBS) --target scorch
	bench/decode-stage.sh build-bench/scorch

bench-decode-jobs: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DSCORCH_BENCH=ON
	cmake --build build-bench -j $(JOBS) --target scorch
	bench/decode-jobs.sh build-bench/scorch

# The wavegain tool over a ten-track album against sox just reading the same files.
bench-wavegain: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DSCORCH_BENCH=ON
	cmake --build build-bench -j $(JOBS) --target wavegain
	bench/wavegain.sh build-bench/wavegain

# The EBU R128 analysis of a 12-track album against loudgain's on the same files.
bench-loudness: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DSCORCH_BENCH=ON
	cmake --build build-bench -j $(JOBS) --target wavegain
	bench/loudness.sh build-bench/wavegain

# A 12-track burn with the stand-in writer, with album ReplayGain and without, against the ideal.
bench-replaygain: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DSCORCH_BENCH=ON
	cmake --build build-bench -j $(JOBS) --target scorch wavegain
	bench/replaygain-burn.sh build-bench/scorch

# The same album burned with the gains of its tags, measured, and without ReplayGain.
bench-tagged-gain: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DSCORCH_BENCH=ON
	cmake --build build-bench -j $(JOBS) --target scorch wavegain
	bench/tagged-gain-burn.sh build-bench/scorch

# The program, its ReplayGain tool, language files, menu entry, icon, metainfo and man pages.
# The man pages name the prefix's folders: built again after the prefix is set.
install: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD) -j $(JOBS)
	cmake --install $(BUILD)

# scorch_VERSION_ARCH.deb in this folder, built as Debian builds it: dpkg-buildpackage with
# debian/rules over a copy of the tree in $(PACKAGE_BUILD)/, which keeps the source package,
# the debug symbols, the .buildinfo and the .changes (scripts/build-package.sh).
package: deps
	JOBS=$(JOBS) scripts/build-package.sh $(PACKAGE_BUILD)

# Validates the package, installs it on this machine (as root), tries it and removes it.
check-package: package
	scripts/check-package.sh

# Remakes data/screenshots/main-window.png from the real window under Xvfb.
screenshot: build
	scripts/make-screenshot.sh $(BUILD)/scorch

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(PACKAGE_BUILD) build-bench build-fuzz
