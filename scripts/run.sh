#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Build Vellmora and start it.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
vellmora_install_packages
vellmora_build
exec "$VELLMORA_BUILD/src/vellmora" "$@"
