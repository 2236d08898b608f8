#!/usr/bin/env bash
# Makes the certificate of the loopback server that stands in for the
# Spotify web player in the capture window's tests: self-signed, for
# open.spotify.com and www.open.spotify.com. The tests give it to the
# capture view as the one certificate accepted for that host besides the
# system's authorities. The files are committed; run this again only to
# replace them (they are valid for a hundred years).
set -euo pipefail
cd "$(dirname "$0")"

openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
  -keyout web-player-key.pem -out web-player.pem -days 36500 \
  -subj "/CN=open.spotify.com" \
  -addext "subjectAltName=DNS:open.spotify.com,DNS:www.open.spotify.com" \
  -addext "extendedKeyUsage=serverAuth"
