# Two entry points: `make run` builds and starts the standalone program, `make test` builds
# everything (plug-in included) and runs every test. Both install what is missing first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
STANDALONE = $(BUILD_DIR)/VeskSampler_artefacts/RelWithDebInfo/Standalone/VESK Sampler

.PHONY: all deps configure build run test bench fuzz clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	"$(STANDALONE)" "$(CURDIR)/$(BUILD_DIR)/demo/VESK Demo.vtp"

test: build
	@cd $(BUILD_DIR) && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j $(JOBS)

bench: build
	$(BUILD_DIR)/bench/vesk_bench

fuzz:
	@bash scripts/install-deps.sh clang libclang-rt-14-dev
	@cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
		"-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
		"-DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link,address,undefined" \
		"-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" \
		-DVESK_BUILD_FUZZ=ON -DVESK_BUILD_PLUGIN=OFF -DVESK_BUILD_TESTS=OFF -DVESK_BUILD_BENCH=OFF >/dev/null
	@cmake --build build-fuzz -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR) build-fuzz
