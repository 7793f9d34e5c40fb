# Set-up, build and test entry points. `make test` and `make demo` work on a fresh machine.
BUILD      ?= build
BUILD_SAN  ?= build-asan
JOBS       ?= $(shell nproc)
BUILD_REL  ?= build-release
BUILD_TSAN ?= build-tsan
# A build folder keeps the generator its cache was made with; a new one uses Ninja, which `deps`
# has installed by the time a recipe runs. Decided per folder when the recipe runs, not when the
# Makefile is read (before `deps`), so `make test` and `make demo` agree in either order.
GENERATOR = $$([ -f $(1)/CMakeCache.txt ] || echo "-G Ninja")

DEB_PACKAGES := build-essential cmake ninja-build pkg-config clang-format \
                libgtest-dev libgmock-dev libbenchmark-dev \
                qt6-base-dev qt6-svg-dev qt6-translations-l10n fonts-wqy-microhei locales valgrind \
                libpng-dev poppler-utils libgraphviz-dev \
                python3-dev pybind11-dev python3-pytest python3-numpy python3-pil \
                python3-setuptools python3-wheel python3-pip python3-venv

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: deps configure configure-release build test test-plain test-asan test-release test-tsan valgrind demo view bench fuzz mutate install format clean

# Installs the Debian packages of $(1) that are missing.
define install-missing
	@missing=""; for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  $(SUDO) apt-get update -qq && $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	fi
endef

deps:
	$(call install-missing,$(DEB_PACKAGES))

configure: deps
	cmake -S . -B $(BUILD) $(call GENERATOR,$(BUILD)) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test-plain: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-asan: deps
	cmake -S . -B $(BUILD_SAN) $(call GENERATOR,$(BUILD_SAN)) -DCMAKE_BUILD_TYPE=Debug -DPELMORA_SANITIZE=ON
	cmake --build $(BUILD_SAN) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(BUILD_SAN) --output-on-failure -j $(JOBS)

test: test-plain test-asan

# The unit, tool and Qt suites under memcheck: any invalid access, use of an uninitialised
# value or leak fails. The only suppressions are the font library's process-long caches.
VALGRIND := valgrind --tool=memcheck --error-exitcode=1 --leak-check=full \
            --errors-for-leak-kinds=definite,possible --suppressions=$(CURDIR)/tests/valgrind.supp -q
valgrind: build
	cd $(BUILD)/tests && $(VALGRIND) ./pelmora_tests --gtest_brief=1
	cd $(BUILD)/tests && $(VALGRIND) ./pelmora_tool_tests --gtest_brief=1
	cd $(BUILD)/tests && QT_QPA_PLATFORM=offscreen $(VALGRIND) ./pelmora_qt_tests --gtest_brief=1

# The optimised build as a host ships it (-O3, no debug info): the suite and the tools again.
configure-release: deps
	cmake -S . -B $(BUILD_REL) $(call GENERATOR,$(BUILD_REL)) -DCMAKE_BUILD_TYPE=Release

test-release: configure-release
	cmake --build $(BUILD_REL) -j $(JOBS)
	ctest --test-dir $(BUILD_REL) --output-on-failure -j $(JOBS)

demo: build
	@echo "== voltage colours of examples/Pelmora.Fig"
	$(BUILD)/tools/pelmora/pelmora colors examples/Pelmora.Fig
	@echo
	@echo "== figures of examples/Figure.TXT"
	$(BUILD)/tools/pelmora/pelmora figures examples/Figure.TXT
	@echo
	@echo "== the sheet of examples/Figure.TXT: out/symbols.png"
	mkdir -p out
	$(BUILD)/tools/pelmora/pelmora render examples/Figure.TXT -o out/symbols.png
	@echo
	@echo "== the diagram examples/substation.dia: out/diagram.png, out/diagram.svg"
	$(BUILD)/tools/pelmora/pelmora diagram examples/substation.dia -o out/diagram.png
	$(BUILD)/tools/pelmora/pelmora diagram examples/substation.dia -o out/diagram.svg

# The viewer on a copy of the example diagram and its files under the build folder, where a
# display exists: saving the colours there leaves the checkout alone. An existing copy is kept,
# with what was saved into it.
view: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  mkdir -p $(BUILD)/view; \
	  for f in substation.dia Figure.TXT Pelmora.Fig; do \
	    [ -e $(BUILD)/view/$$f ] || cp examples/$$f $(BUILD)/view/$$f; \
	  done; \
	  $(BUILD)/tools/pelmora-view/pelmora-view $(BUILD)/view/substation.dia; \
	else \
	  echo "make view: no display (DISPLAY and WAYLAND_DISPLAY are unset); try make demo for pictures"; \
	fi

# The tests that draw from several threads at once, under ThreadSanitizer.
test-tsan: deps
	cmake -S . -B $(BUILD_TSAN) $(call GENERATOR,$(BUILD_TSAN)) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELMORA_TSAN=ON -DPELMORA_QT=OFF
	cmake --build $(BUILD_TSAN) -j $(JOBS) --target pelmora_tests
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 $(BUILD_TSAN)/tests/pelmora_tests --gtest_filter='*Threads*'

# Each path against its baseline in the same run, in the Release build; prints the table of goals.
# The rows of the synthetic 10,000-bus case take most of the case benchmark's time:
# make bench NETWORK_BENCH_ARGS=--benchmark_filter=-case10000 leaves them out.
NETWORK_BENCH_ARGS ?=
bench: configure-release
	cmake --build $(BUILD_REL) -j $(JOBS) --target pelmora_bench pelmora_network_bench
	$(BUILD_REL)/bench/pelmora_bench
	$(BUILD_REL)/bench/pelmora_network_bench $(NETWORK_BENCH_ARGS)

# Runs each fuzz target for FUZZ_SECONDS (default 60) from its seed corpus in fuzz/corpus/,
# on FUZZ_JOBS processes at a time (default 1), with fuzz/TARGET.dict where there is one. New
# inputs go to build-fuzz/corpus/.
FUZZ_SECONDS ?= 60
FUZZ_JOBS    ?= 1
FUZZ_TARGETS := VoltFileFuzz FigureFileFuzz FigureDrawFuzz StreamDrawFuzz RotationFuzz GbkFuzz \
                DiagramFuzz FigureLinesFuzz JsonFuzz RasterQtFuzz NetworkCaseFuzz
fuzz: deps
	$(call install-missing,clang libclang-rt-14-dev)
	CC=clang CXX=clang++ cmake -S . -B build-fuzz $(call GENERATOR,build-fuzz) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELMORA_FUZZ=ON -DPELMORA_TESTS=OFF
	cmake --build build-fuzz -j $(JOBS) --target fuzz-targets
	set -e; for t in $(FUZZ_TARGETS); do \
	  echo "== $$t"; mkdir -p build-fuzz/corpus/$$t; \
	  dict=""; [ ! -f fuzz/$$t.dict ] || dict=-dict=fuzz/$$t.dict; \
	  ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/qt/lsan.supp \
	    build-fuzz/fuzz/$$t -max_total_time=$(FUZZ_SECONDS) -max_len=4096 -timeout=10 $$dict \
	    $(if $(filter-out 1,$(FUZZ_JOBS)),-jobs=$(FUZZ_JOBS) -workers=$(FUZZ_JOBS)) -artifact_prefix=build-fuzz/ \
	    build-fuzz/corpus/$$t fuzz/corpus/$$t; \
	done

# Plants each fault of tools/mutate/faults.txt in a scratch copy and runs the suite for it up to
# its first failure, reporting which the suite catches (MUTANTS="ID ..." for some of them; ALL=1
# runs the whole suite for each; SCRATCH=DIR keeps the copy, so a later run builds only what
# changed). Not part of CI.
mutate: deps
	JOBS=$(JOBS) tools/mutate.sh $(MUTANTS)

install: build
	cmake --install $(BUILD) --prefix $(or $(PREFIX),/usr/local)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(BUILD_SAN) $(BUILD_REL) $(BUILD_TSAN)
