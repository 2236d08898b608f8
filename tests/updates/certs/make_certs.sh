#!/usr/bin/env bash
# Makes the certificates of the loopback HTTPS server that the update-check
# tests talk to. The files are committed; run this again only to replace
# them (they are valid for a hundred years).
#
#   test-ca.pem            the test certificate authority the client trusts
#   vaskel-example.pem     a leaf for vaskel.example, signed by the test CA
#   other-name.pem         a leaf for other.example, signed by the test CA
#   untrusted.pem          a self-signed leaf for vaskel.example
# each with its private key in *-key.pem (the CA's key is not kept).
set -euo pipefail
cd "$(dirname "$0")"

days=36500
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
  -keyout "$work/ca-key.pem" -out test-ca.pem -days "$days" \
  -subj "/CN=Vaskel test CA" \
  -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" \
  -addext "subjectKeyIdentifier=hash"

# leaf NAME DNS-NAME: a key and a certificate for DNS-NAME signed by the CA.
leaf() {
  local name=$1 dns=$2
  openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
    -keyout "$name-key.pem" -out "$work/$name.csr" -subj "/CN=$dns"
  cat > "$work/$name.ext" <<EXT
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature
extendedKeyUsage=serverAuth
subjectAltName=DNS:$dns
subjectKeyIdentifier=hash
authorityKeyIdentifier=keyid
EXT
  openssl x509 -req -in "$work/$name.csr" -CA test-ca.pem -CAkey "$work/ca-key.pem" \
    -CAcreateserial -CAserial "$work/ca.srl" -days "$days" -extfile "$work/$name.ext" \
    -out "$name.pem"
}

leaf vaskel-example vaskel.example
leaf other-name other.example

openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
  -keyout untrusted-key.pem -out untrusted.pem -days "$days" \
  -subj "/CN=vaskel.example" \
  -addext "subjectAltName=DNS:vaskel.example" \
  -addext "extendedKeyUsage=serverAuth"
