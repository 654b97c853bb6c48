#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds Sellora and starts it on its start-up
# sample (build/bin/Sellora.pdf), or on the PDF given as argument.
# Without a display it shows the main job on the command line instead: it
# makes a demo credential once, signs the sample with it and says how to see
# the signed copy in the window.
set -euo pipefail
# The documents named are found from where the command was typed, not from
# the repository root this script moves to.
documents=()
for arg in "$@"; do
  case "$arg" in
    /* | -* | *://*) documents+=("$arg") ;;
    *) documents+=("$PWD/$arg") ;;
  esac
done
cd "$(dirname "$0")/.."
# SELLORA_RUN_BUILD names a build folder made already (the tests' own): then
# nothing is installed or built.
build=${SELLORA_RUN_BUILD:-build}
if [ -z "${SELLORA_RUN_BUILD:-}" ]; then
  bash scripts/setup.sh --sin-pruebas
  bash scripts/build.sh build -DSELLORA_TESTS=OFF
fi
bin=$build/bin

# The demo credential: a self-signed RSA certificate for a fictitious holder,
# in a PKCS#12 protected by a random password. Made once, kept under build/.
demo=$build/demo
p12=$demo/demo.p12
pass=$demo/demo.pass
if [ ! -s "$p12" ] || [ ! -s "$pass" ]; then
  mkdir -p "$demo"
  chmod 700 "$demo"
  (
  umask 077
  openssl rand -hex 8 >"$pass"
  openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 730 -utf8 \
    -subj "/C=ES/O=Sellora Demo/CN=María José Núñez Peña (DEMO)/serialNumber=00000000T" \
    -addext "keyUsage=critical,digitalSignature,nonRepudiation" \
    -keyout "$demo/demo.key" -out "$demo/demo.crt" 2>/dev/null
  openssl pkcs12 -export -inkey "$demo/demo.key" -in "$demo/demo.crt" \
    -name "Demo Sellora" -passout "file:$pass" -out "$p12"
  rm -f "$demo/demo.key"
  )
  echo "Credencial de demostración creada: $p12"
fi
echo "Credencial de demostración: $p12"
echo "  titular:    María José Núñez Peña (DEMO) (certificado autofirmado, sin valor legal)"
echo "  contraseña: $(head -n1 "$pass")   (también en $pass)"
echo

# With a display: the window on the sample (or on the given PDF). The demo
# credential above lets the user try "Firmar" at once.
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  echo "Para firmar desde la ventana: \"Firmar\", escriba $p12 en \"Fichero de certificado:\" y la contraseña de arriba en \"Contraseña:\", Intro, elija el certificado y confirme."
  exec "$bin/sellora" ${documents[@]+"${documents[@]}"}
fi

echo "Sellora: no hay pantalla (DISPLAY sin definir o inaccesible); no se puede abrir la ventana."
echo "Se muestra el trabajo principal en la línea de órdenes: firmar el documento."
echo

document=${documents[0]:-$bin/Sellora.pdf}
name=$(basename "$document")
signed=$demo/${name%.[pP][dD][fF]}_firmao.pdf
rm -f "$signed"
echo "\$ sellora-cli firmar --p12 $p12 --contrasena-desde $pass --sello todas --salida $signed $document"
"$bin/sellora-cli" firmar --p12 "$p12" --contrasena-desde "$pass" --sello todas --salida "$signed" "$document"
echo
echo "Para ver la copia firmada en la ventana:"
echo "  en un escritorio:      $bin/sellora $signed"
echo "  sin pantalla (Xvfb):   xvfb-run -a $bin/sellora $signed"
echo "Para comprobar la firma: pdfsig $signed"
echo "Para firmar desde la ventana: \"Firmar\", escriba $p12 en \"Fichero de certificado:\" y la contraseña de arriba en \"Contraseña:\", Intro, elija el certificado y confirme."
