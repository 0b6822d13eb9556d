# Penrelay: build, run and test. Every target installs what it needs first.

BUILD      ?= build
GENERATOR  ?= Ninja
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local
CMAKE_ARGS ?=
# Every test has a label and a time limit of its own (cmake/TestGroups.cmake);
# LIMITS fails a tree where one lacks them.
CTEST      = ctest --output-on-failure -j $(JOBS)
LIMITS     = bash tests/static/test_limits/check_test_limits.sh
SUPP       = $(CURDIR)/tests/sanitizers
comma     := ,

export ASAN_OPTIONS  = detect_leaks=1:strict_string_checks=1:check_initialization_order=1
export LSAN_OPTIONS  = suppressions=$(SUPP)/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS = print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS  = suppressions=$(SUPP)/tsan.supp:halt_on_error=1:second_deadlock_stack=1

.PHONY: all deps build run test test-plain test-asan test-tsan test-fuzz test-wine windows bench install deb demo clean

all: build

deps:
	bash tools/install-deps.sh

# configure-and-build of one tree: $(call tree,DIR,EXTRA CMAKE ARGS)
define tree
	cmake -S . -B $(1) -G $(GENERATOR) $(2) $(CMAKE_ARGS)
	cmake --build $(1) -j $(JOBS)
endef

build: deps
	$(call tree,$(BUILD),-DCMAKE_BUILD_TYPE=Release)

run: build
	./$(BUILD)/penrelay

test: build
	$(MAKE) test-plain test-asan test-tsan test-fuzz test-wine

test-plain:
	$(CTEST) --test-dir $(BUILD)

test-asan: deps
	$(call tree,$(BUILD)-asan,-DCMAKE_BUILD_TYPE=Debug -DPENRELAY_SANITIZE=address$(comma)undefined)
	$(LIMITS) $(BUILD)-asan
	$(CTEST) --test-dir $(BUILD)-asan

test-tsan: deps
	$(call tree,$(BUILD)-tsan,-DCMAKE_BUILD_TYPE=Debug -DPENRELAY_SANITIZE=thread)
	$(LIMITS) $(BUILD)-tsan
	$(CTEST) --test-dir $(BUILD)-tsan

# The decoder under libFuzzer for a bounded time (FUZZ_SECONDS), starting from
# the committed seeds in tests/fuzz/seeds (new finds go to the build tree).
FUZZ_SECONDS ?= 60
test-fuzz: deps
	cmake -S . -B $(BUILD)-fuzz -G $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DPENRELAY_WITH_QT=OFF -DPENRELAY_FUZZ=ON $(CMAKE_ARGS)
	cmake --build $(BUILD)-fuzz -j $(JOBS) --target penrelay-decoder-fuzz
	mkdir -p $(BUILD)-fuzz/fuzz-corpus
	./$(BUILD)-fuzz/penrelay-decoder-fuzz -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 $(BUILD)-fuzz/fuzz-corpus tests/fuzz/seeds

# The Qt-free part built for Windows (MinGW-w64) and its tests under Wine;
# skipped with a message where the packages are missing.
test-wine: deps
	bash tools/test-wine.sh $(BUILD)-win $(JOBS)

# The Windows programs, built with MinGW-w64 (Release, stripped, linked
# statically), dist/penrelay-VERSION-windows-x64.zip with them, a README
# for Windows users and the licence, and the per-user installer
# dist/penrelay-VERSION-x64.msi (wixl); the sizes are printed. A tree of its
# own: make test's build-win is built for testing (with debugging
# information), not for handing out.
windows: deps
	cmake -S . -B $(BUILD)-windows -G $(GENERATOR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DPENRELAY_WITH_QT=OFF -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS)
	cmake --build $(BUILD)-windows -j $(JOBS) --target windows_programs
	bash tools/package-windows.sh $(BUILD)-windows dist

# Every benchmark group, or only those named in BENCH (e.g. BENCH=app);
# BENCHMARKS.md keeps the sections of the groups not run. SOAK_SECONDS sets
# the length of the whole-program soak (600).
BENCH        ?=
SOAK_SECONDS ?= 600
bench:
	bash tools/install-deps.sh --bench
	$(call tree,$(BUILD)-bench,-DCMAKE_BUILD_TYPE=Release -DPENRELAY_BENCH=ON)
	SOAK_SECONDS=$(SOAK_SECONDS) BENCH_WIN_BUILD=$(CURDIR)/$(BUILD)-win bash bench/run.sh $(BUILD)-bench $(BENCH)

# A value as one shell word, whatever it holds (spaces, quotes).
shell_word = '$(subst ','\'',$(1))'

# The program and its tools under PREFIX (bin/, share/, lib/udev/rules.d/),
# from the Release build and stripped; DESTDIR, when set, stages them below
# it. README.md says what comes next.
install: build
	cmake --install $(BUILD) --prefix $(call shell_word,$(PREFIX)) --strip

# The Debian package of the Release build: dist/penrelay_VERSION_ARCH.deb.
DIST ?= dist
deb: build
	bash tools/make-deb.sh $(BUILD) $(call shell_word,$(DIST))

# penrelay-sim draws FIGURE with the pointer of this desktop through a copy
# of the program in a temporary folder; closing its window ends the demo.
FIGURE ?= signature
demo: build
	bash tools/demo.sh $(BUILD) $(call shell_word,$(FIGURE))

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-tsan $(BUILD)-fuzz $(BUILD)-bench $(BUILD)-win $(BUILD)-windows dist
