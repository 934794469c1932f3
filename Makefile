# One entry point for building, running and testing. See README.md.
SHELL := /bin/bash
JOBS ?= 2

.PHONY: all deps client native build run test test-native test-client test-e2e bench clean

all: build

deps:
	@bash tools/bootstrap.sh

client: deps
	npm run --silent build:client

# Release binaries: build/bin/nimbrel and build/bin/nimbrel-service.
native: client
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DNIMBREL_BUILD_TESTS=OFF >/dev/null
	cmake --build build -j$(JOBS)

build: native

run: build
	@bash tools/run.sh

# Everything CI runs: sanitizer unit tests, client checks and tests, end-to-end tests.
test: build
	@bash tools/test.sh

test-native: build
	@bash tools/test.sh native

test-client: deps
	@bash tools/test.sh client

test-e2e: build
	@bash tools/test.sh e2e

bench: build
	@bash bench/run.sh

clean:
	rm -rf build
