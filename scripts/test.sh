#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Build Vellmora and run every test. The bus and display tests start their own private services.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
vellmora_install_packages
# The tests build with warnings as errors, as CI does.
vellmora_build -DVELLMORA_WERROR=ON
cd "$VELLMORA_BUILD"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300 "$@"
