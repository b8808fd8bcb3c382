#!/bin/sh
# The web-update tests' keys, made in the folder given (once; a second call keeps them):
#   ca.pem, ca.key        a certificate authority of the test's own
#   srv.pem, srv.key      a server certificate of it for IP 127.0.0.1
#   wrong.pem, wrong.key  one of it for another host name (elsewhere.test)
#   other-ca.pem          an authority that signed nothing here
#   sign.pem, sign.pub    the Ed25519 key that signs the update lists (sign.pub: base64 of the
#                         raw 32-byte public key); other.pem another one
set -e
cd "$1"
[ -f sign.pub ] && exit 0
ec="-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
openssl req -x509 $ec -keyout ca.key -out ca.pem -days 2 -subj /CN=WebUpdateTestCA 2>/dev/null
for c in srv:IP:127.0.0.1 wrong:DNS:elsewhere.test; do
    n=${c%%:*}
    openssl req $ec -keyout $n.key -out $n.csr -subj /CN=$n 2>/dev/null
    printf 'subjectAltName=%s\n' "${c#*:}" > $n.ext
    openssl x509 -req -in $n.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out $n.pem -days 2 -extfile $n.ext 2>/dev/null
done
openssl req -x509 $ec -keyout other.key -out other-ca.pem -days 2 -subj /CN=SomeOtherCA 2>/dev/null
openssl genpkey -algorithm ed25519 -out sign.pem
openssl genpkey -algorithm ed25519 -out other.pem
openssl pkey -in sign.pem -pubout -outform DER | tail -c 32 | base64 > sign.pub.new
mv sign.pub.new sign.pub
