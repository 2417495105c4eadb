# Glimbo: everything is set up by these targets on a fresh Debian machine.
JOBS ?= $(shell nproc)
CMAKE_COMMON = -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON

.PHONY: deps run build test fuzz bench snapshots clean install uninstall

deps:
	@bash scripts/install-deps.sh

# Where the administrator helper is installed, owned by root; the program looks for it there only.
SYSTEM_PREFIX ?= /usr/local
HELPERDIR = $(SYSTEM_PREFIX)/libexec/glimbo
POLKITDIR = /usr/share/polkit-1/actions

build/release/build.ninja: | deps
	cmake -S . -B build/release $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release -DGLIMBO_SYSTEM_PREFIX=$(SYSTEM_PREFIX)

build/test/build.ninja: | deps
	cmake -S . -B build/test $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DGLIMBO_SANITIZE=ON

build: deps build/release/build.ninja
	@grep -qx 'GLIMBO_SYSTEM_PREFIX:PATH=$(SYSTEM_PREFIX)' build/release/CMakeCache.txt || \
	  cmake -S . -B build/release -DGLIMBO_SYSTEM_PREFIX=$(SYSTEM_PREFIX)
	cmake --build build/release -j $(JOBS) --target glimbo glimbo-maintenance

run: build
	./build/release/glimbo

test: deps build/test/build.ninja
	cmake --build build/test -j $(JOBS)
	cd build/test && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Parsers of outside input, fuzzed briefly (clang, libFuzzer).
fuzz: deps
	bash Tests/Fuzz/build.sh build/fuzz 10

bench: deps build/release/build.ninja
	cmake --build build/release -j $(JOBS) --target glimbo_bench glimbo_measure
	bash Bench/run.sh build/release

# Installs for this user (PREFIX=/usr/local with sudo for everyone): the program, its desktop
# entry for the application menu, and its icon in the icon theme's sizes. Run as root, it also
# installs the maintenance's administrator helper (root:root 0755) and its polkit action.
PREFIX ?= $(HOME)/.local
BINDIR = $(PREFIX)/bin
APPDIR = $(PREFIX)/share/applications
ICONDIR = $(PREFIX)/share/icons/hicolor

install: build
	cmake --build build/release -j $(JOBS) --target glimbo_icons
	install -Dm755 build/release/glimbo "$(DESTDIR)$(BINDIR)/glimbo"
	QT_QPA_PLATFORM=offscreen ./build/release/glimbo_icons "$(DESTDIR)$(ICONDIR)"
	mkdir -p "$(DESTDIR)$(APPDIR)"
	sed 's|@BINDIR@|$(BINDIR)|g' Resources/glimbo.desktop.in > "$(DESTDIR)$(APPDIR)/glimbo.desktop"
	chmod 644 "$(DESTDIR)$(APPDIR)/glimbo.desktop"
	-gtk-update-icon-cache -q -t "$(DESTDIR)$(ICONDIR)" 2>/dev/null
	-update-desktop-database -q "$(DESTDIR)$(APPDIR)" 2>/dev/null
	@if [ "$$(id -u)" = 0 ]; then \
	  install -D -o root -g root -m 0755 build/release/glimbo-maintenance "$(DESTDIR)$(HELPERDIR)/glimbo-maintenance" && \
	  install -D -o root -g root -m 0644 build/release/org.glimbo.maintenance.policy "$(DESTDIR)$(POLKITDIR)/org.glimbo.maintenance.policy" && \
	  echo "Installed the administrator helper in $(HELPERDIR) and its polkit action."; \
	else \
	  echo "The maintenance tasks that need the administrator come with a system-wide install:"; \
	  echo "  sudo make install PREFIX=/usr/local"; \
	fi

uninstall:
	rm -f "$(DESTDIR)$(BINDIR)/glimbo" "$(DESTDIR)$(APPDIR)/glimbo.desktop"
	rm -f "$(DESTDIR)$(ICONDIR)"/*/apps/glimbo.png
	@if [ "$$(id -u)" = 0 ]; then \
	  rm -f "$(DESTDIR)$(HELPERDIR)/glimbo-maintenance" "$(DESTDIR)$(POLKITDIR)/org.glimbo.maintenance.policy"; \
	  rmdir "$(DESTDIR)$(HELPERDIR)" 2>/dev/null || true; \
	elif [ -e "$(DESTDIR)$(HELPERDIR)/glimbo-maintenance" ]; then \
	  echo "The administrator helper is removed by: sudo make uninstall"; \
	fi

snapshots: build
	QT_QPA_PLATFORM=offscreen ./build/release/glimbo --snapshot-demo snapshots

clean:
	rm -rf build
