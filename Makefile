# glowtessera: `make run` builds and plays the demo; `make test` builds and runs every test.
# Both first install what a fresh Debian 12 machine is missing. `make deb`
# builds the Debian package.

BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: run test build deb deps test-deps deb-deps clean harden check-long fuzz check-fresh

run: deps build
	./$(BUILD_DIR)/glowtessera $(ARGS)

# The demo and the capture tool; the tests are for `make test`, which insists
# on every one of them.
build:
	cmake -S . -B $(BUILD_DIR) -DGLOWTESSERA_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS)

deb: deb-deps build
	cd $(BUILD_DIR) && cpack -G DEB

test: test-deps
	cmake -S . -B $(BUILD_DIR)-test -DGLOWTESSERA_GENERATORS=ON -DGLOWTESSERA_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR)-test -j $(JOBS)
	cd $(BUILD_DIR)-test && ctest --output-on-failure -j $(JOBS)
	$(MAKE) harden

deps:
	@sh tools/install-deps.sh build

test-deps:
	@sh tools/install-deps.sh test

deb-deps:
	@sh tools/install-deps.sh deb

# Hardening (tests/hardening/): `harden` runs with every `make test`;
# `check-long` runs the soak and ThreadSanitizer far longer, `fuzz` the fuzzers.
harden: test-deps
	bash tests/hardening/sanitize.sh
	bash tests/hardening/faults.sh
	bash tests/hardening/tsan.sh
	bash tests/hardening/soak.sh
	bash tests/hardening/fuzz.sh 60

check-long: test-deps
	SOAK_PASSES=100 bash tests/hardening/soak.sh
	TSAN_SECONDS=600 bash tests/hardening/tsan.sh

FUZZ_SECONDS ?= 1800
fuzz: test-deps
	bash tests/hardening/fuzz.sh $(FUZZ_SECONDS)

# The README's two commands on a fresh minimal Debian 12 root (as root; slow).
check-fresh:
	bash tests/fresh/check.sh

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR)-test $(BUILD_DIR)-asan $(BUILD_DIR)-tsan $(BUILD_DIR)-fuzz
