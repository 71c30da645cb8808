# make run   - install what is needed, build, start the program in build/run
# make test  - install what is needed, build, run the whole suite (under Xvfb without a display)
# make bench - the speed table: each figure beside its reference, measured by turns (FULL=1: larger archives)
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test bench clean pot deb test-package fuzz

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	cd $(BUILD_DIR)/run && ./velyra

test: build
	@if [ -z "$$DISPLAY" ]; then \
	  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS); \
	else \
	  ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS); \
	fi

# The Debian package velyra_<version>_<arch>.deb, made from this build by CPack.
deb: build
	@cd $(BUILD_DIR) && rm -f velyra_*.deb && cpack -G DEB >/dev/null && ls -1 $$(pwd)/velyra_*.deb

# Lints the package, installs it, runs both programs from /usr/bin as a non-root
# user, removes it and checks nothing is left. Needs root (or sudo); about a minute.
test-package: deb
	@bash tests/package/install-test.sh $(BUILD_DIR)

# The speed table (bench/table.sh); FULL=1 takes the archive figures on 100 ten-minute records.
bench: build
	@bash bench/table.sh $(BUILD_DIR) $(if $(FULL),--full)

# make fuzz [FUZZ_SECONDS=180] - every parser of outside input under libFuzzer
# (clang, AddressSanitizer, UndefinedBehaviorSanitizer), that long per target.
FUZZ_BUILD_DIR ?= build-fuzz
FUZZ_SECONDS ?= 180
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD_DIR) -DVELYRA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS) --target fuzz_all
	@bash tests/fuzz/run.sh $(FUZZ_BUILD_DIR) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD_DIR) $(FUZZ_BUILD_DIR)

# Extracts the translatable texts of the program into the template.
pot:
	@mkdir -p data/Languages
	xgettext --language=C++ --from-code=UTF-8 --keyword=_ --keyword=wxTRANSLATE --keyword=wxPLURAL:1,2 \
	  --add-comments=TRANSLATORS: --package-name=Velyra --sort-by-file -o data/Languages/vlrmsgs.pot \
	  $$(find src -name '*.cpp' | sort)

# The Windows driver launcher, cross-compiled for both widths and run under wine.
# Not part of `test`: the toolchains and wine take about 340 MB.
WINDOWS_BUILD_DIR ?= build-windows
WINDOWS_FLAGS = -std=c++17 -O2 -Wall -Wextra -Werror -municode -mwindows -static -s
.PHONY: test-windows
test-windows:
	@bash scripts/install-windows-deps.sh
	@mkdir -p $(WINDOWS_BUILD_DIR)/x64 $(WINDOWS_BUILD_DIR)/x86
	x86_64-w64-mingw32-g++ $(WINDOWS_FLAGS) -o $(WINDOWS_BUILD_DIR)/x64/driver-launcher.exe src/launcher/WindowsMain.cpp
	i686-w64-mingw32-g++ $(WINDOWS_FLAGS) -o $(WINDOWS_BUILD_DIR)/x86/driver-launcher.exe src/launcher/WindowsMain.cpp
	@bash tests/launcher/windows/wine-test.sh $(WINDOWS_BUILD_DIR)
