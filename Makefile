# glowtessera: `make run` builds and plays the demo; `make test` builds and runs every test;
# `make web` builds the web page, `make serve-web` serves it; `make deb` builds the Debian
# package, `make deb-arm64` the same for 64-bit ARM (cross-built), `make windows` the
# Windows zip. Each first installs what a fresh Debian 12 machine is missing.

BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: windows windows-deps check-windows run test build deb deb-arm64 arm64-deps check-arm64-deb check-arm64 deps layers test-deps deb-deps clean harden check-long fuzz check-fresh bench bench-startup bench-pacing bench-gentle bench-capture bench-video bench-web bench-audio bench-unattended bench-drift bench-speakers bench-players web web-deps serve-web

run: deps build
	./$(BUILD_DIR)/glowtessera $(ARGS)

# The demo and the capture tool; the tests are for `make test`, which insists
# on every one of them.
build:
	cmake -S . -B $(BUILD_DIR) -DGLOWTESSERA_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS)

deb: deb-deps build
	cd $(BUILD_DIR) && cpack -G DEB

# The Debian package for 64-bit ARM (a Raspberry Pi), cross-built here:
# $(ARM64_DIR)/glowtessera_VERSION_arm64.deb.
ARM64_DIR ?= build-arm64
deb-arm64: arm64-deps
	cmake -S . -B $(ARM64_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
	  -DGLOWTESSERA_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(ARM64_DIR) -j $(JOBS)
	cd $(ARM64_DIR) && cpack -G DEB

arm64-deps:
	@sh tools/install-deps.sh arm64

# The GoogleTest cases cross-built for arm64 and run under qemu-user
# ($(ARM64_DIR)-test; as root). Not part of CI: about 8 minutes on top.
check-arm64: arm64-deps
	sh tools/arm64-binfmt.sh
	cmake -S . -B $(ARM64_DIR)-test -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
	  -DGLOWTESSERA_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(ARM64_DIR)-test -j $(JOBS)
	cd $(ARM64_DIR)-test && ctest --output-on-failure -j $(JOBS) -R '\.'

# The arm64 package installed on a fresh Debian 12 arm64 root and run there
# under qemu-user, against the native capture and panel viewer
# (tests/arm64/check.sh; as root).
check-arm64-deb: deb-arm64 build
	bash tests/arm64/check.sh "$$(ls -t $(ARM64_DIR)/glowtessera_*_arm64.deb | head -n1)" \
	  $(BUILD_DIR)/glowtessera-capture $(BUILD_DIR)/glowtessera-panel-view

# Each step of the tests goes through tools/timed.sh, which records its time
# where GLOWTESSERA_TIMES names a file (CI prints them as a table).
TIMED = sh $(CURDIR)/tools/timed.sh

test: test-deps
	cmake -S . -B $(BUILD_DIR)-test -DGLOWTESSERA_GENERATORS=ON -DGLOWTESSERA_TESTS=ON -DGLOWTESSERA_WEB_SITE=$(abspath $(WEB_DIR))/site $(CMAKE_FLAGS)
	$(TIMED) "build" cmake --build $(BUILD_DIR)-test -j $(JOBS)
	$(TIMED) "web page" $(MAKE) web BUILD_DIR=$(BUILD_DIR)-test
	$(CTEST_BESIDE_HARDENING_TREES)
	$(TIMED) "hardening" $(MAKE) harden

# While ctest runs, the hardening runs' trees build at idle priority
# (tests/hardening/trees.sh, its output in $(BUILD_DIR)-test/hardening-trees.log).
# The tests judged on the wall clock leave the CPU mostly free, and a process
# at idle priority yields the CPU at once to any other, so it cannot slow them.
# A tree that fails to build here fails again, in sight, in `make harden`.
HARDENING_TREES_LOG = $(abspath $(BUILD_DIR))-test/hardening-trees.log
define CTEST_BESIDE_HARDENING_TREES
chrt --idle 0 bash tests/hardening/trees.sh >$(HARDENING_TREES_LOG) 2>&1 & trees=$$!; \
  status=0; (cd $(BUILD_DIR)-test && $(TIMED) "ctest" ctest --output-on-failure -j $(JOBS)) || status=$$?; \
  $(TIMED) "hardening trees, the part left after ctest" tail --pid=$$trees -f /dev/null; \
  wait $$trees || tail -n 30 $(HARDENING_TREES_LOG); \
  exit $$status
endef

deps:
	@sh tools/install-deps.sh build

# The web page in $(WEB_DIR)/site: the native picture-table tool decodes the
# pictures, then Emscripten builds the core. Emscripten's JavaScript tools find
# their modules only through NODE_PATH where node is not Debian's own.
WEB_DIR ?= build-web
WEB_PORT ?= 8000
PICTURE_TABLE_TOOL = $(abspath $(BUILD_DIR))/glowtessera-picture-table
web: web-deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS) --target glowtessera-picture-table
	NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB_DIR) -DCMAKE_BUILD_TYPE=Release \
	  -DGLOWTESSERA_PICTURE_TABLE_TOOL=$(PICTURE_TABLE_TOOL)
	NODE_PATH=/usr/share/nodejs cmake --build $(WEB_DIR) -j $(JOBS)

serve-web: web
	@echo "glowtessera: http://127.0.0.1:$(WEB_PORT)/"
	cd $(WEB_DIR)/site && python3 -m http.server --bind 127.0.0.1 $(WEB_PORT)

web-deps:
	@sh tools/install-deps.sh web

# The Windows release, $(WIN_DIR)/glowtessera-VERSION-win64.zip, cross-built
# with MinGW-w64 against libraries built from Debian's own sources (cached by
# tools/windows-libs.sh in /var/cache/glowtessera-windows).
WIN_DIR ?= build-win
windows: windows-deps
	prefix=$$(JOBS=$(JOBS) bash tools/windows-libs.sh) && \
	  cmake -S . -B $(WIN_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	    -DGLOWTESSERA_WIN_PREFIX="$$prefix" -DGLOWTESSERA_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(WIN_DIR) -j $(JOBS)

windows-deps:
	@sh tools/install-deps.sh windows

# The zip's contents and imports, and the Windows capture's frames under Wine
# against the native capture's (tests/windows/check.sh).
check-windows: windows build
	bash tests/windows/check.sh $(WIN_DIR) $(BUILD_DIR)/glowtessera-capture

test-deps:
	@sh tools/install-deps.sh test

deb-deps:
	@sh tools/install-deps.sh deb

# Hardening (tests/hardening/): `harden` runs with every `make test`;
# `check-long` runs the soak and ThreadSanitizer far longer, `fuzz` the fuzzers.
harden: test-deps
	$(TIMED) "sanitize.sh" bash tests/hardening/sanitize.sh
	$(TIMED) "faults.sh" bash tests/hardening/faults.sh
	$(TIMED) "tsan.sh" bash tests/hardening/tsan.sh
	$(TIMED) "soak.sh" bash tests/hardening/soak.sh
	$(TIMED) "fuzz.sh" bash tests/hardening/fuzz.sh 60

check-long: test-deps
	SOAK_PASSES=100 bash tests/hardening/soak.sh
	TSAN_SECONDS=600 bash tests/hardening/tsan.sh

FUZZ_SECONDS ?= 1800
fuzz: test-deps
	bash tests/hardening/fuzz.sh $(FUZZ_SECONDS)

# The benchmarks; figures in docs/measurements.md.
bench: bench-startup bench-pacing

# The web page's start over an emulated link (bench/web.sh).
bench-web: test-deps web
	bash bench/web.sh $(WEB_DIR)/site

# Gaps in the music, the picture's lead and the end's lateness with two busy
# loops beside the demo (bench/audio_under_load.sh).
# SERVER=pipewire plays into PipeWire through pipewire-pulse instead of PulseAudio;
# RECORD_LATENCY= (empty) records at the server's default latency, not 10 ms.
SERVER ?= pulseaudio
bench-audio: test-deps build
	bash bench/audio_under_load.sh $(BUILD_DIR)/glowtessera assets/soundtrack.mp3 $(SERVER)

# What is heard against the wall clock, on a sound server whose clock runs
# 500 ppm fast and one 500 ppm slow, over a whole loop each (bench/drift.sh).
bench-drift: test-deps
	cmake -S . -B $(BUILD_DIR)-test -DGLOWTESSERA_GENERATORS=ON -DGLOWTESSERA_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR)-test -j $(JOBS) --target glowtessera
	bash bench/drift.sh $(BUILD_DIR)-test/glowtessera assets/soundtrack.mp3 1.0005
	bash bench/drift.sh $(BUILD_DIR)-test/glowtessera assets/soundtrack.mp3 0.9995

# Two together players with sound on sinks of their own, measured against
# each other from outside (tests/e2e/speakers_in_step.sh, which the ctest
# speakers_in_step_pulseaudio runs on PulseAudio), on PipeWire unless
# SPEAKERS_SERVER=pulseaudio.
SPEAKERS_SERVER ?= pipewire
bench-speakers: test-deps
	cmake -S . -B $(BUILD_DIR)-test -DGLOWTESSERA_GENERATORS=ON -DGLOWTESSERA_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR)-test -j $(JOBS) --target glowtessera
	bash tests/e2e/speakers_in_step.sh $(BUILD_DIR)-test/glowtessera assets/soundtrack.mp3 $(SPEAKERS_SERVER)

# Three together players in step for a minute (tests/e2e/together.sh, which
# the ctest players_in_step runs for 14 s).
bench-players: test-deps
	cmake -S . -B $(BUILD_DIR)-test -DGLOWTESSERA_GENERATORS=ON -DGLOWTESSERA_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR)-test -j $(JOBS) --target glowtessera glowtessera-capture
	SHARED_SECONDS=60 bash tests/e2e/together.sh $(BUILD_DIR)-test/glowtessera $(BUILD_DIR)-test/glowtessera-capture

# Start-up time and peak memory against a bare SDL program (bench/startup.sh).
bench-startup: test-deps
	bash bench/startup.sh

# The unattended player's memory, descriptors and threads over MINUTES of
# silent looping play (bench/unattended.sh).
bench-unattended: test-deps build
	bash bench/unattended.sh $(BUILD_DIR)/glowtessera

# How far gentle mode changes the picture at 60 fps (bench/gentle_picture.cpp),
# and the picture of the moments where it changes most (docs/flashing.md).
GENTLE_DIR ?= $(BUILD_DIR)/gentle-bench
bench-gentle: test-deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS) --target glowtessera-capture glowtessera-gentle-bench
	mkdir -p $(GENTLE_DIR)
	./$(BUILD_DIR)/glowtessera-capture --raw $(GENTLE_DIR)/default.raw
	./$(BUILD_DIR)/glowtessera-capture --gentle --raw $(GENTLE_DIR)/gentle.raw
	./$(BUILD_DIR)/glowtessera-gentle-bench $(GENTLE_DIR)/default.raw $(GENTLE_DIR)/gentle.raw --picture docs/gentle-frames.png

# The capture's speed over whole runs (bench/capture_bench.cpp,
# Google Benchmark); ARGS go to it, e.g. ARGS=--benchmark_filter=wholeRun.
bench-capture: test-deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS) --target glowtessera-capture-bench
	./$(BUILD_DIR)/glowtessera-capture-bench $(ARGS)

# The encoder for an upload: --video against the earlier x264 settings, side by
# side on two cores (bench/video.sh); BARS= (empty) for the whole run.
BARS ?= 40:43
SIZE ?= 2160
CORES ?= 0,1
bench-video: test-deps build
	BARS=$(BARS) SIZE=$(SIZE) CORES=$(CORES) bash bench/video.sh $(BUILD_DIR)/glowtessera-capture

# CPU time of the demo with and without vsync (bench/pacing.sh).
bench-pacing: test-deps build
	bash bench/pacing.sh $(BUILD_DIR)/glowtessera

# The picture of the layers (docs/architecture.md), from the sources' includes; an arrow
# that another path already implies is left out of the picture.
layers: test-deps
	cmake -DSOURCE_DIR=. -DDOT=docs/layers.dot -P cmake/layers.cmake
	tred docs/layers.dot | dot -Tsvg -o docs/layers.svg

# The README's two commands on a fresh minimal Debian 12 root (as root; slow).
check-fresh:
	bash tests/fresh/check.sh

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR)-test $(BUILD_DIR)-asan $(BUILD_DIR)-tsan $(BUILD_DIR)-fuzz $(BUILD_DIR)-bench $(WEB_DIR) $(WIN_DIR) $(ARM64_DIR) $(ARM64_DIR)-test
