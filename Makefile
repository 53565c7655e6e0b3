# glowtessera: `make run` builds and plays the demo; `make test` builds and runs every test.
# Both first install what a fresh Debian 12 machine is missing.

BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: run test build deps test-deps clean

run: deps build
	./$(BUILD_DIR)/glowtessera $(ARGS)

build:
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: test-deps
	cmake -S . -B $(BUILD_DIR)-test -DGLOWTESSERA_GENERATORS=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR)-test -j $(JOBS)
	cd $(BUILD_DIR)-test && ctest --output-on-failure -j $(JOBS)

deps:
	@sh tools/install-deps.sh build

test-deps:
	@sh tools/install-deps.sh test

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR)-test
