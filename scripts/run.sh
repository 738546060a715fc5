#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Build Vellmora (the application and vellmoractl, Release, in build-run) and start it.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
vellmora_install_packages
vellmora_build_programs
exec "$VELLMORA_BUILD/src/vellmora" "$@"
