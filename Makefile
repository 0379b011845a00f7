# Thin driver around CMake: `make run` builds the release engine and starts it,
# `make test` builds everything and runs the whole test suite (with the
# format and clang-tidy checks, where those tools are installed).
#   JOBS=N    parallel compile jobs (default: the number of cores)
#   NATIVE=0  a release engine for any x86-64 processor, to copy to other
#             machines; the default NATIVE=1 compiles it for this machine's
#             processor (-march=native). On a processor with BMI2 the
#             portable engine runs its hottest code in copies compiled for
#             it and searches about as fast as the native one
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD ?= build
NATIVE ?= 1

on_off = $(if $(filter 1 ON on yes,$(1)),ON,OFF)
CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DVESK_NATIVE=$(call on_off,$(NATIVE)) >/dev/null

.PHONY: all build run test test-clang sanitize tsan format format-check tidy clean

all: build

# The engine and the bitbase library, as users run them.
build:
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS) --target engine -- --no-print-directory

run: build
	./$(BUILD)/vesk

# The same engine and library, the tests linked against that library, and
# the suite run against that engine.
test:
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS) -- --no-print-directory
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole suite built by clang instead of GCC (portable code, both
# compilers' warnings as errors).
test-clang:
	cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVESK_NATIVE=$(call on_off,$(NATIVE)) -DVESK_STYLE_CHECKS=OFF >/dev/null
	cmake --build build-clang -j $(JOBS) -- --no-print-directory
	cd build-clang && ctest --output-on-failure -j $(JOBS)

# Address and undefined-behaviour sanitizers over the whole suite.
sanitize:
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK_SANITIZE=address,undefined -DVESK_STYLE_CHECKS=OFF >/dev/null
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS)

# Thread sanitizer over the threaded tests.
tsan:
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK_SANITIZE=thread -DVESK_STYLE_CHECKS=OFF >/dev/null
	cmake --build build-tsan -j $(JOBS)
	cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) -R 'Thread|Smp|Search|Stress'

# The layout of .clang-format over the C++ files git knows of (new files
# not yet added included, ignored ones not).
# The layout is kept with clang-format 14 (Debian 12's); another version may
# lay out some lines otherwise, so there the check only warns.
FORMAT_FILES = $(shell git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*.c')
CLANG_FORMAT ?= $(shell command -v clang-format-14 || echo clang-format)
FORMAT_VERSION = 14

format:
	$(CLANG_FORMAT) -i $(FORMAT_FILES)

format-check:
	@version=$$($(CLANG_FORMAT) --version | sed -E 's/.*version ([0-9]+).*/\1/'); \
	if $(CLANG_FORMAT) --dry-run -Werror $(FORMAT_FILES); then :; \
	elif [ "$$version" != $(FORMAT_VERSION) ]; then \
	  echo "format-check: clang-format $$version lays out the files above otherwise than version $(FORMAT_VERSION), which keeps the layout: not failed" >&2; \
	else \
	  echo "format-check: the files above differ from the layout of .clang-format; run 'make format' and commit the result" >&2; exit 1; \
	fi

# clang-tidy over the engine's sources (.clang-tidy); fails on a finding that
# tools/tidy-baseline.txt does not list.
tidy:
	JOBS=$(JOBS) tools/tidy.sh

clean:
	rm -rf build build-asan build-tsan build-clang build-tidy
