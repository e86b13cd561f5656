# facet: the two commands a user needs are `make demo` and `make test`.
BUILD      ?= build
TESTBUILD  ?= build-test
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local

.PHONY: all deps build demo test bench exact install package clean

all: build

deps:
	@bash scripts/deps.sh

build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DFACET_TESTS=OFF > /dev/null
	@cmake --build $(BUILD) --target facet facetman slideview exactcheck

demo: build
	@bash scripts/demo.sh $(BUILD)/facet

test:
	@bash scripts/deps.sh test
	@cmake -S . -B $(TESTBUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFACET_SANITIZE=ON -DFACET_TESTS=ON > /dev/null
	@cmake --build $(TESTBUILD)
	@cd $(TESTBUILD) && ctest --output-on-failure -j $(JOBS)

bench:
	@bash scripts/deps.sh test
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DFACET_TESTS=OFF > /dev/null
	@cmake --build $(BUILD) --target benches facet
	@bash scripts/bench.sh $(BUILD)

exact: build
	@bash scripts/deps.sh test
	@bash scripts/exact.sh $(BUILD)

# make install PREFIX=DIR (default /usr/local); DESTDIR is honoured as well.
install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package build/facet_VERSION_ARCH.deb.
package: build
	@bash scripts/deps.sh package
	@cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(TESTBUILD)
