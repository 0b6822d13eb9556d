# Penrelay: build, run and test. Every target installs what it needs first.

BUILD      ?= build
GENERATOR  ?= Ninja
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local
CMAKE_ARGS ?=
# Every test has a label and a time limit of its own, and a sanitizer tree's
# tests their sanitizers' options (cmake/TestGroups.cmake); LIMITS fails a
# tree where a test lacks them.
CTEST      = ctest --output-on-failure -j $(JOBS)
LIMITS     = bash tests/static/test_limits/check_test_limits.sh
# Says how long a step took ("time: NAME: N s").
TIMED      = bash tools/timed.sh
comma     := ,
# The sanitizer trees are not optimised, and carry line tables, enough for
# their reports' stack traces (a tenth less to compile than full -g).
SANITIZED  = -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1

.PHONY: all deps build run test test-groups test-static test-plain test-asan test-asan-environments test-tsan test-fuzz test-wine windows bench install install-uinput-access uninstall-uinput-access deb demo clean

all: build

deps:
	bash tools/install-deps.sh

# configure-and-build of one tree: $(call tree,DIR,EXTRA CMAKE ARGS)
define tree
	cmake -S . -B $(1) -G $(GENERATOR) $(2) $(CMAKE_ARGS)
	$(TIMED) "build $(1)" cmake --build $(1) -j $(JOBS)
endef

# The tree's own copy of Debian's kernel, for the vm test group's guests.
build: deps
	$(call tree,$(BUILD),-DCMAKE_BUILD_TYPE=Release)
	bash tools/install-deps.sh --vm-kernel $(BUILD)/vm-kernel

run: build
	./$(BUILD)/penrelay

# make test: every group of every tree, with HOME and the XDG folders
# pointing at empty folders that must still be empty at the end (no test
# writes outside its own folders; the package group installs the .deb and
# removes it again). The trees run side by side, TEST_TREES at once: their
# builds keep the processors busy while Wine and the end-to-end tests wait.
# Four, so that the Wine group (a small build, then mostly waiting on Wine)
# starts with the three Linux trees instead of after one of them: on two
# processors, started fourth it was the run's last minutes, with the
# processors idle. Each tree's output comes in one piece when it has finished.
TEST_TREES ?= 4
TEST_HOME   = $(CURDIR)/$(BUILD)-home
test: deps
	rm -rf $(TEST_HOME) && mkdir -p $(TEST_HOME)/home $(TEST_HOME)/runtime && chmod 700 $(TEST_HOME)/runtime
	status=0; \
	$(TIMED) "all groups" env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME \
	  HOME=$(TEST_HOME)/home XDG_RUNTIME_DIR=$(TEST_HOME)/runtime \
	  $(MAKE) --no-print-directory --output-sync=target -j $(TEST_TREES) test-groups || status=$$?; \
	bash tools/check-empty-home.sh $(TEST_HOME)/home $(TEST_HOME)/runtime || status=1; \
	exit $$status

# The longest first, so that the short ones fill in beside them: the Release
# tree's end holds the guests and the package installs.
test-groups: test-asan-environments test-plain test-tsan test-wine test-fuzz

# The checks that only read files: once, in the Release tree.
test-static: build
	$(TIMED) "static $(BUILD)" $(CTEST) --test-dir $(BUILD) -L static

test-plain: build test-static
	$(TIMED) "tests $(BUILD)" $(CTEST) --test-dir $(BUILD) -LE static

test-asan: deps
	$(call tree,$(BUILD)-asan,-DCMAKE_BUILD_TYPE=Debug $(SANITIZED) -DPENRELAY_SANITIZE=address$(comma)undefined)
	$(LIMITS) $(BUILD)-asan
	$(TIMED) "tests $(BUILD)-asan" bash tools/test-sanitizer-environments.sh $(BUILD)-asan $(JOBS) "" desktop

# The ASan tree runs its tests in a desktop session's environment, and its
# toolkit's groups again in those of a bare env -i and of a root shell.
test-asan-environments: test-asan
	$(TIMED) "environments $(BUILD)-asan" \
	  bash tools/test-sanitizer-environments.sh $(BUILD)-asan $(JOBS) '^(gui|e2e)$$' minimal root

test-tsan: deps
	$(call tree,$(BUILD)-tsan,-DCMAKE_BUILD_TYPE=Debug $(SANITIZED) -DPENRELAY_SANITIZE=thread)
	$(LIMITS) $(BUILD)-tsan
	$(TIMED) "tests $(BUILD)-tsan" $(CTEST) --test-dir $(BUILD)-tsan

# The decoder under libFuzzer for a bounded time (FUZZ_SECONDS), starting from
# the committed seeds in tests/fuzz/seeds (new finds go to the build tree).
FUZZ_SECONDS ?= 60
test-fuzz: deps
	cmake -S . -B $(BUILD)-fuzz -G $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DPENRELAY_WITH_QT=OFF -DPENRELAY_FUZZ=ON $(CMAKE_ARGS)
	$(TIMED) "build $(BUILD)-fuzz" cmake --build $(BUILD)-fuzz -j $(JOBS) --target penrelay-decoder-fuzz
	mkdir -p $(BUILD)-fuzz/fuzz-corpus
	ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:check_initialization_order=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ./$(BUILD)-fuzz/penrelay-decoder-fuzz -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 $(BUILD)-fuzz/fuzz-corpus tests/fuzz/seeds

# The Qt-free part built for Windows (MinGW-w64) and its tests under Wine;
# skipped with a message where the packages are missing.
test-wine: deps
	$(TIMED) "wine $(BUILD)-win" bash tools/test-wine.sh $(BUILD)-win $(JOBS)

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

# The program and its tools under PREFIX (bin/, share/), from the Release
# build and stripped; DESTDIR, when set, stages them below it. README.md says
# what comes next.
install: build
	cmake --install $(BUILD) --prefix $(call shell_word,$(PREFIX)) --strip

# Access to /dev/uinput for the user at this computer's screen, one step of
# its own (as root): the udev rule put where udev reads it and applied at
# once; uninstall-uinput-access takes the rule away again. The package
# penrelay-uinput-access does the same.
UDEV_RULES ?= /etc/udev/rules.d
install-uinput-access:
	install -D -m 0644 resources/70-penrelay-uinput.rules $(call shell_word,$(UDEV_RULES))/70-penrelay-uinput.rules
	sh packaging/debian/uinput-access/postinst configure
uninstall-uinput-access:
	rm -f $(call shell_word,$(UDEV_RULES))/70-penrelay-uinput.rules
	sh packaging/debian/uinput-access/postrm remove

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
	rm -rf $(BUILD) $(BUILD)-home $(BUILD)-asan $(BUILD)-tsan $(BUILD)-fuzz $(BUILD)-bench $(BUILD)-win $(BUILD)-windows dist
