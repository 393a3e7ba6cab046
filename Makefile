# Thin wrapper over CMake. `make run` converts the shipped sample, `make test` runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all build deps run test sanitize clean windows test-windows windows-packages

all: build

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# Debian packages the build needs beyond the compiler, CMake and GoogleTest (srfview's PNG
# encoder); installed only when missing, which needs root.
DEPS := libstb-dev
deps:
	$(call install_missing,$(DEPS))

# Installs those of the Debian packages $(1) that are missing (as root), refreshing the
# package lists once when the install cannot find them.
define install_missing
	@missing=""; \
	for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" != 0 ]; then echo "Debian packages missing:$$missing (apt-get install them as root)"; exit 1; fi; \
	  echo "installing$$missing"; \
	  export DEBIAN_FRONTEND=noninteractive; \
	  apt-get install -y $$missing || { apt-get update && apt-get install -y $$missing; }; \
	fi
endef

# The converter's exit status is the code of the key that ended it (1 after "finish"),
# which is no failure of the run.
run: build
	@cd examples && ../$(BUILD)/mqo2srf; echo "(mqo2srf ended with status $$?: the key's code, or 1 after finish)"

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

sanitize:
	$(MAKE) test BUILD=build-sanitize CMAKE_FLAGS="-DMQO2SRF_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)"

clean:
	rm -rf build build-sanitize build-fuzz build-windows

# --- Windows build (begin) ---
# `make windows` cross-compiles mqo2srf.exe, srfview.exe and their test programs into
# build-windows/ with Debian's MinGW-w64; `make test-windows` runs the tests under wine, in
# a wine prefix of the build directory's own (created at the first run, kept for the next),
# then checks that srfview.exe writes the same PNG bytes as the Linux build.
WINDOWS_BUILD ?= build-windows
WINDOWS_PACKAGES = g++-mingw-w64-x86-64-posix wine64 googletest libstb-dev
WINE ?= /usr/lib/wine/wine64
WINDOWS_TEST_SHARDS ?= 4

windows-packages:
	$(call install_missing,$(WINDOWS_PACKAGES))

windows: windows-packages
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target mqo2srf mqo2srf_tests srfview srfview_tests

test-windows: windows build
	WINE=$(WINE) tests/tools/run_windows_tests.sh $(WINDOWS_BUILD) $(WINDOWS_TEST_SHARDS)
	WINE=$(WINE) tests/tools/compare_srfview_windows.sh $(BUILD) $(WINDOWS_BUILD)
# --- Windows build (end) ---
