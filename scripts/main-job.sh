#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job on the built-in defaults: the default
# SPED layout is sealed and opened back with the command line, and its record types are listed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
build_dir=${CORVANE_BUILD_DIR:-build}
cli="$build_dir/bin/corvane-cli"
layout=layouts/sped-layouts.json
saida=$(mktemp -d)
trap 'rm -rf "$saida"' EXIT

"$cli" layout selar "$layout" -o "$saida/Config.ini"
"$cli" layout abrir "$saida/Config.ini" -o "$saida/aberto.json"
cmp "$layout" "$saida/aberto.json"
echo "O layout criptografado abriu de volta idêntico a $layout."
for tipo in efd-icms efd-contrib ecf ecd; do
  echo "$tipo: $("$cli" layout listar "$saida/Config.ini" --tipo "$tipo" | wc -l) registros"
done
echo "Primeiros registros de EFD ICMS-IPI no layout instalado ($build_dir/bin/Data/Config.ini):"
"$cli" layout listar "$build_dir/bin/Data/Config.ini" --tipo efd-icms | sed -n '1,10p'
