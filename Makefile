# SPDX-FileCopyrightText: 2026 Ostrevin
# SPDX-License-Identifier: MIT
# Pelmora: `make run` opens the window, `make test` builds everything and runs the tests,
# `make package` makes the Debian package. Each target first installs whatever Debian packages
# are missing: `run` and `package` only what building needs, the others also the test tools, and
# `bench` also the photographs its pictures are cut from.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

# The tests are built once their tools are there (make test installs them), so make run needs none.
configure = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPELMORA_BUILD_TESTS=$$(scripts/install-deps.sh --test --check && echo ON || echo OFF) $(CMAKE_FLAGS) >/dev/null
compile = cmake --build $(BUILD) -j $(JOBS) -- --no-print-directory

.PHONY: all deps deps-test build test run package bench fuzz test-sanitize install clean

all: build

deps:
	@scripts/install-deps.sh

deps-test:
	@scripts/install-deps.sh --test

build: deps
	@$(configure)
	@$(compile)

test: deps-test
	@$(configure)
	@$(compile)
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

run: build
	@scripts/run-window.sh $(BUILD)/pelmora

package: build
	@cd $(BUILD) && cpack -G DEB

bench:
	@scripts/install-deps.sh --test --bench
	@$(configure)
	@$(compile)
	@bench/run.sh $(BUILD)

fuzz: deps-test
	@scripts/fuzz.sh

test-sanitize: deps-test
	@cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DPELMORA_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-sanitize -j $(JOBS) -- --no-print-directory
	@cd build-sanitize && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Stripped, as the package installs them; under /usr/local unless CMAKE_FLAGS set CMAKE_INSTALL_PREFIX.
install: build
	@cmake --install $(BUILD) --strip

clean:
	@rm -rf $(BUILD) build-sanitize
