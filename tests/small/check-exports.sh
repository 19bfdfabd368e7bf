#!/bin/sh
# The module's defined dynamic symbols: GetController and nothing else.
set -eu
module=$1
if ! table=$(nm -D --defined-only "$module"); then
    echo "nm cannot read $module"
    exit 1
fi
symbols=$(printf '%s\n' "$table" | awk 'NF {print $NF}' | sort)
if [ "$symbols" != "GetController" ]; then
    echo "$module exports:"
    printf '%s\n' "$symbols"
    exit 1
fi
