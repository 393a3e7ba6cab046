# Thin wrapper over CMake. `make run` converts the shipped sample, `make test` runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all build run test sanitize clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# The converter's exit status is the code of the key that ended it (1 after "finish"),
# which is no failure of the run.
run: build
	@cd examples && ../$(BUILD)/mqo2srf; echo "(mqo2srf ended with status $$?: the key's code, or 1 after finish)"

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

sanitize:
	$(MAKE) test BUILD=build-sanitize CMAKE_FLAGS="-DMQO2SRF_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)"

clean:
	rm -rf build build-sanitize build-fuzz
