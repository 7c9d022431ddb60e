#!/bin/sh
# The compiler launcher of the presets: ccache, in the folder the caller names in CCACHE_DIR
# (scripts/build-benchmark.sh names an empty one of its own), else in the one a build by hand,
# scripts/test.sh and every clone share.
: "${CCACHE_DIR:=$HOME/.cache/halvern-ccache}"
export CCACHE_DIR
exec ccache "$@"
