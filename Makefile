# facet: the two commands a user needs are `make demo` and `make test`.
BUILD      ?= build
TESTBUILD  ?= build-test
JOBS       ?= $(shell nproc)

.PHONY: all deps build demo test bench exact clean

all: build

deps:
	@bash scripts/deps.sh

build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DFACET_TESTS=OFF > /dev/null
	@cmake --build $(BUILD) --target facet facetman slideview exactcheck

demo: build
	@bash scripts/demo.sh $(BUILD)/facet

test: deps
	@cmake -S . -B $(TESTBUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFACET_SANITIZE=ON > /dev/null
	@cmake --build $(TESTBUILD)
	@cd $(TESTBUILD) && ctest --output-on-failure -j $(JOBS)

bench: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DFACET_TESTS=OFF > /dev/null
	@cmake --build $(BUILD) --target benches
	@bash scripts/bench.sh $(BUILD)

exact: build
	@bash scripts/exact.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(TESTBUILD)
