# Thin wrapper over the CMake presets of CMakePresets.json. `make run` builds the converter
# alone and starts it on the shipped sample, `make test` builds and runs every test, `make`
# builds everything.
JOBS ?= $(shell nproc)
PRESET ?= default

.PHONY: all run test sanitize fuzz fuzz-long package package-linux package-windows \
  check-packages windows test-windows clean

# Debian packages beyond the compiler and CMake, for each part of the build. Each target
# installs those it needs when they are missing, which needs root.
TEST_PACKAGES := libgtest-dev
SRFVIEW_PACKAGES := libstb-dev
# dpkg-shlibdeps, which gives the Debian package its Depends line
DEB_PACKAGES := dpkg-dev
WINDOWS_PACKAGES := g++-mingw-w64-x86-64-posix
WINDOWS_TEST_PACKAGES := googletest
WINE_PACKAGES := wine64
# what tests/tools/check_packages.sh uses beyond the builds' own tools
CHECK_PACKAGES := $(WINE_PACKAGES) man-db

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

# The converter, srfview and the tests of both.
all:
	$(call install_missing,$(TEST_PACKAGES) $(SRFVIEW_PACKAGES))
	cmake --preset $(PRESET) -DMQO2SRF_TESTS=ON -DMQO2SRF_SRFVIEW=ON $(CMAKE_FLAGS)
	cmake --build --preset $(PRESET) -j $(JOBS)

# The converter's exit status is the code of the key that ended it (1 after "finish"),
# which is no failure of the run.
run:
	cmake --preset default $(CMAKE_FLAGS)
	cmake --build --preset default -j $(JOBS) --target mqo2srf
	@cd examples && ../build/mqo2srf; echo "(mqo2srf ended with status $$?: the key's code, or 1 after finish)"

test: all
	ctest --preset $(PRESET) -j $(JOBS)

sanitize:
	$(MAKE) test PRESET=sanitize

# The fuzz smoke run (fuzz/smoke.sh): every target side by side, a fixed seed and a fixed
# number of inputs each, the same on every run.
fuzz:
	JOBS=$(JOBS) fuzz/smoke.sh

# Exploratory fuzzing (fuzz/long.sh): random seeds, FUZZ_SECONDS a target on FUZZ_WORKERS
# workers, one target after another; FUZZ_TARGETS names the targets (by default the four
# conversion targets). Its findings are kept under build-fuzz/artifacts/.
FUZZ_SECONDS ?= 600
FUZZ_WORKERS ?= 8
FUZZ_TARGETS ?=
fuzz-long:
	JOBS=$(JOBS) FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_WORKERS=$(FUZZ_WORKERS) fuzz/long.sh $(FUZZ_TARGETS)

# Packages into build-package/packages (.deb, .tar.gz) and build-windows-package/packages
# (.zip); tests/tools/check_packages.sh installs and tries them.
package: package-linux package-windows

package-linux:
	$(call install_missing,$(SRFVIEW_PACKAGES) $(DEB_PACKAGES))
	cmake --preset package $(CMAKE_FLAGS)
	cmake --build --preset package -j $(JOBS)
	cpack --preset package

package-windows:
	$(call install_missing,$(WINDOWS_PACKAGES) $(SRFVIEW_PACKAGES))
	cmake --preset windows-package $(CMAKE_FLAGS)
	cmake --build --preset windows-package -j $(JOBS)
	cpack --preset windows-package

check-packages: package
	$(call install_missing,$(CHECK_PACKAGES))
	tests/tools/check_packages.sh

clean:
	rm -rf build build-sanitize build-fuzz build-windows build-package build-windows-package

# --- Windows build (begin) ---
# `make windows` cross-compiles mqo2srf.exe, srfview.exe and their test programs into
# build-windows/ with Debian's MinGW-w64; `make test-windows` also builds the Linux programs
# and runs the tests under wine, in a wine prefix of the build directory's own (created at
# the first run, kept for the next), each test program in WINDOWS_TEST_SHARDS parts side by
# side with the check that srfview.exe writes the same PNG bytes as the Linux build; its last
# line is the total, N passed, M failed.
WINE ?= /usr/lib/wine/wine64
WINDOWS_TEST_SHARDS ?= $(JOBS)

windows:
	$(call install_missing,$(WINDOWS_PACKAGES) $(WINDOWS_TEST_PACKAGES) $(SRFVIEW_PACKAGES))
	cmake --preset windows -DMQO2SRF_TESTS=ON -DMQO2SRF_SRFVIEW=ON $(CMAKE_FLAGS)
	cmake --build --preset windows -j $(JOBS)

test-windows: windows
	$(call install_missing,$(WINE_PACKAGES))
	$(MAKE) all PRESET=default
	WINE=$(WINE) tests/tools/run_windows_tests.sh build-windows $(WINDOWS_TEST_SHARDS) build
# --- Windows build (end) ---
