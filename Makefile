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

# Windows: `make windows` cross-builds velyra.exe, velyra-cli.exe and the
# driver launcher into build-windows/run (MinGW-w64, the wxWidgets, libpq and
# OpenSSL that scripts/install-windows-deps.sh builds once per machine into
# $(VELYRA_WINDOWS_CACHE)); `make test-windows` runs core_tests.exe, the window,
# the command line and the shared repository (against a throwaway PostgreSQL
# over TLS) under wine, the launcher for both widths and the
# installer's silent install and uninstall;
# `make windows-installer` makes the NSIS installer. Not part of `test`:
# the toolchain, wine and the toolkit build take about 1 GB and most of an hour.
WINDOWS_BUILD_DIR ?= build-windows
VELYRA_WINDOWS_CACHE ?= /var/cache/velyra-windows
export VELYRA_WINDOWS_CACHE
WINDOWS_FLAGS = -std=c++17 -O2 -Wall -Wextra -Werror -municode -mwindows -static -s
.PHONY: windows-deps windows test-windows windows-installer test-windows-installer

# The Linux packages first: the cross build needs the build machine's cmake,
# msgfmt, compiler and perl, and the copyright files of the Debian libraries
# whose sources it builds (the run folder's Licences).
windows-deps: deps
	@bash scripts/install-windows-deps.sh

windows: windows-deps
	@cmake -S . -B $(WINDOWS_BUILD_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(WINDOWS_BUILD_DIR) -j $(JOBS) --target velyra velyra-cli driver-launcher run_folder translations

test-windows: windows-installer configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target velyra-cli run_folder
	@cmake --build $(WINDOWS_BUILD_DIR) -j $(JOBS) --target core_tests
	@mkdir -p $(WINDOWS_BUILD_DIR)/x64 $(WINDOWS_BUILD_DIR)/x86
	x86_64-w64-mingw32-g++ $(WINDOWS_FLAGS) -o $(WINDOWS_BUILD_DIR)/x64/driver-launcher.exe src/launcher/WindowsMain.cpp
	i686-w64-mingw32-g++ $(WINDOWS_FLAGS) -o $(WINDOWS_BUILD_DIR)/x86/driver-launcher.exe src/launcher/WindowsMain.cpp
	@bash tests/launcher/windows/wine-test.sh $(WINDOWS_BUILD_DIR)
	@bash tests/windows/run.sh $(WINDOWS_BUILD_DIR) $(BUILD_DIR)
	@bash tests/windows/installer-test.sh $(WINDOWS_BUILD_DIR)

# Velyra-Setup-<version>.exe in build-windows; VELYRA_WINDOWS_DRIVERS=DIR adds
# the vendors' driver packages (DIR/x64/doinstx64.exe, DIR/x86/doinstx86.exe),
# which are not kept in the sources.
windows-installer: windows
	@bash packaging/windows/make-installer.sh $(WINDOWS_BUILD_DIR)

# Installs the installer silently into a fresh wine prefix, runs the installed
# velyra-cli.exe --version, uninstalls and checks nothing is left.
test-windows-installer: windows-installer
	@bash tests/windows/installer-test.sh $(WINDOWS_BUILD_DIR)
