# Quillane: the plug-in and its stand-in host.
#   make            build everything into build/ (build/bin/quillane, build/bin/Quillane.so)
#   make test       build and run every test (SANITIZE=1: under ASan + UBSan, in build-asan/);
#                   also builds the Windows files and checks them (WINDOWS=0 leaves them out)
#   make windows    cross-build the Windows files: build/win32/Quillane.aip (the host's
#                   32-bit module) and build/win32/quillane.exe, build/win64/Quillane.aip
#                   and build/win64/quillane.exe
#   make linux32    build the module and the command for 32-bit x86 Linux into build/linux32
#                   (part of make test on x86-64 machines, where qemu-i386 runs them; LINUX32=0
#                   leaves it out)
#   make web        build/web/: the dialog page as static files that need
#                   nothing installed (serve the folder, e.g. python3 -m
#                   http.server): its modules, quillane.wasm (the plug-in and
#                   the stand-in host as one WebAssembly program) and its
#                   loader; part of make test (WEB=0 leaves it out)
#   make dist       the release files in dist/: the Windows module (zip), the Linux command
#                   (tar.gz) and its Debian package, the static page (zip; WEB=0 leaves it out)
#   make demo       run the main job (installs and builds only what it needs)
#   make bench      run the benchmarks (and the dialog page's round trip in headless Chromium)
#   make fuzz       build the libFuzzer targets of fuzz/ with clang (ASan + UBSan, in
#                   build-fuzz/) and run each for FUZZ_SECONDS (default 60); make test
#                   runs each for TEST_FUZZ_SECONDS (default 4; FUZZ=0 leaves them out)
#   make clean

MAKEFLAGS += --no-print-directory
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ifeq ($(SANITIZE),1)
BUILD_DIR ?= build-asan
CMAKE_FLAGS += -DQUILLANE_SANITIZE=ON -DQUILLANE_BENCH=OFF
# The Windows files are built without sanitizers: the plain run checks them.
WINDOWS ?= 0
else
BUILD_DIR ?= build
WINDOWS ?= 1
endif
# CI (which sets CI) treats warnings as errors in the plain build. The
# sanitizer build is left out: GCC 12's instrumented code gives false
# warnings inside the standard library (std::regex, std::function).
WERROR := $(if $(CI),$(if $(filter 1,$(SANITIZE)),OFF,ON),OFF)
CMAKE_FLAGS += -DQUILLANE_WERROR=$(WERROR)
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
TEST_FUZZ_SECONDS ?= 4
# The fuzz targets run in the plain test run only: their build is the
# sanitizer build already.
ifeq ($(SANITIZE),1)
FUZZ ?= 0
else
FUZZ ?= 1
endif
WIN32_DIR := $(abspath $(BUILD_DIR))/win32
WIN64_DIR := $(abspath $(BUILD_DIR))/win64
LINUX32_DIR := $(abspath $(BUILD_DIR))/linux32
# The 32-bit Linux build runs under qemu-i386 on x86-64 machines; the
# sanitizer run leaves it to the plain one.
ifeq ($(SANITIZE),1)
LINUX32 ?= 0
else
LINUX32 ?= $(if $(filter x86_64,$(shell uname -m)),1,0)
endif

# The static page's WebAssembly build lives in BUILD_DIR/wasm and writes
# BUILD_DIR/web; the sanitizer run leaves it to the plain one.
WEB_BUILD_DIR := $(abspath $(BUILD_DIR))/wasm
WEB_DIR := $(abspath $(BUILD_DIR))/web
ifeq ($(SANITIZE),1)
WEB ?= 0
else
WEB ?= 1
endif

.PHONY: all setup configure test windows linux32 web dist demo bench fuzz clean

all: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# make demo installs and builds only what the demo needs (scripts/setup
# demo): no tests, no benchmarks, no SVG input or PNG output. Every other
# target installs everything and builds everything, also in a build folder
# that a demo made first.
PACKAGES ?= test
BUILD_OPTIONS ?= -DQUILLANE_TESTS=ON -DQUILLANE_SVG_INPUT=ON -DQUILLANE_PNG_OUTPUT=ON \
  $(if $(filter 1,$(SANITIZE)),,-DQUILLANE_BENCH=ON)
demo: PACKAGES = demo
demo: BUILD_OPTIONS = $(if $(wildcard $(BUILD_DIR)/CMakeCache.txt),,-DQUILLANE_TESTS=OFF \
  -DQUILLANE_BENCH=OFF -DQUILLANE_SVG_INPUT=OFF -DQUILLANE_PNG_OUTPUT=OFF)

setup:
	@bash scripts/setup $(PACKAGES)

configure: setup
	@cmake -S . -B $(BUILD_DIR) $(BUILD_OPTIONS) $(CMAKE_FLAGS) > /dev/null

# The test run tells the build where the Windows files are (or that there
# are none), so that it adds their checks.
ifeq ($(WINDOWS),1)
test: CMAKE_FLAGS += -DQUILLANE_WIN32_DIR=$(WIN32_DIR) -DQUILLANE_WIN64_DIR=$(WIN64_DIR)
test: all windows
else
test: CMAKE_FLAGS += -DQUILLANE_WIN32_DIR= -DQUILLANE_WIN64_DIR=
test: all
endif
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
ifeq ($(FUZZ),1)
	@$(MAKE) fuzz FUZZ_SECONDS=$(TEST_FUZZ_SECONDS)
endif
# With the Windows files, the release files are made and checked too.
ifeq ($(WINDOWS),1)
ifneq ($(SANITIZE),1)
test: dist
endif
endif
ifeq ($(WEB),1)
test: CMAKE_FLAGS += -DQUILLANE_WEB_DIR=$(WEB_DIR)
test: web
else
test: CMAKE_FLAGS += -DQUILLANE_WEB_DIR=
endif
ifeq ($(LINUX32),1)
test: CMAKE_FLAGS += -DQUILLANE_LINUX32_DIR=$(LINUX32_DIR)
test: linux32
else
test: CMAKE_FLAGS += -DQUILLANE_LINUX32_DIR=
endif

# Each build makes the module and the stand-in host's command, which the
# tests run under Wine (the 32-bit build also the code the float checks
# read).
windows: setup
	@cmake -S . -B $(WIN32_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DQUILLANE_STAND_IN_HOST=ON > /dev/null
	cmake --build $(WIN32_DIR) -j $(JOBS)
	@cmake -S . -B $(WIN64_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake > /dev/null
	cmake --build $(WIN64_DIR) -j $(JOBS)

# Only the module and the command (and what they are made of): the tests run
# them from the 64-bit build. The same optimisation as the other builds, but
# no debugging information, which only slows the build down.
linux32: setup
	@cmake -S . -B $(LINUX32_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/i686-linux.cmake \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
	  -DQUILLANE_SVG_INPUT=OFF -DQUILLANE_PNG_OUTPUT=OFF > /dev/null
	cmake --build $(LINUX32_DIR) -j $(JOBS) --target quillane

# clang-16 for wasm32-wasi, then binaryen's Asyncify; prints the size of the
# program as it travels (gzip).
web:
	@bash scripts/setup web
	@cmake -S . -B $(WEB_BUILD_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32-wasi.cmake \
	  -DQUILLANE_WEB_OUTPUT=$(WEB_DIR) -DQUILLANE_WERROR=$(WERROR) > /dev/null
	cmake --build $(WEB_BUILD_DIR) -j $(JOBS) --target quillane_web
	@echo "web: $(WEB_DIR)/quillane.wasm $$(stat -c %s $(WEB_DIR)/quillane.wasm) bytes," \
	  "$$(gzip -9c $(WEB_DIR)/quillane.wasm | wc -c) gzipped"

dist: CMAKE_FLAGS += -DQUILLANE_WIN32_DIR=$(WIN32_DIR) -DQUILLANE_WIN64_DIR=$(WIN64_DIR)
dist: all windows
# With the static page, its zip too.
ifeq ($(WEB),1)
dist: CMAKE_FLAGS += -DQUILLANE_WEB_DIR=$(WEB_DIR)
dist: web
endif
	cmake --build $(BUILD_DIR) --target quillane_dist

# The fuzz targets reach no picture writer: the build leaves pictures out
# (qpdf's headers do not build with clang and GCC 12's library).
fuzz: setup
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DQUILLANE_FUZZ=ON -DQUILLANE_SANITIZE=ON \
	  -DQUILLANE_TESTS=OFF -DQUILLANE_BENCH=OFF -DQUILLANE_WIN32_DIR= -DQUILLANE_WIN64_DIR= \
	  -DQUILLANE_PNG_OUTPUT=OFF > /dev/null
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target quillane_fuzzers
	@bash scripts/fuzz $(FUZZ_DIR) $(FUZZ_SECONDS)

demo: all
	@bash scripts/demo $(BUILD_DIR)

bench: all $(if $(filter 1,$(WEB)),web)
	$(BUILD_DIR)/bin/quillane_bench
	/usr/bin/python3 bench/browser/dialog_round_trip.py $(BUILD_DIR)/bin/quillane $(if $(filter 1,$(WEB)),$(WEB_DIR))

clean:
	rm -rf build build-asan build-fuzz out dist
