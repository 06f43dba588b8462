# Set-up and entry points. Both main targets install missing Debian packages first (run as root, or with sudo).
SHELL := /bin/bash
JOBS ?= 2

.PHONY: all deps build test demo bench clean

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	@bash scripts/build.sh build

# Every test, headless; then the same tests (and short fuzz runs) under AddressSanitizer + UBSan.
test: deps
	@bash scripts/run-tests.sh

# The client with the module against the platform simulator (Xvfb with a screenshot when there is no display).
demo: deps
	@bash scripts/demo.sh

bench: deps
	@bash scripts/build.sh build
	@bash scripts/run-benchmarks.sh build

clean:
	rm -rf build build-asan demo-work
