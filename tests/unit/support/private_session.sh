#!/bin/sh
# Runs a command on a session bus of its own, so that tests which start a
# keyring daemon never reach the desktop session's bus or its keyring. The bus
# starts no service on demand (private_session.conf): a service is there only
# while a test runs it. LUMRA_TEST_PRIVATE_BUS tells the tests which bus is
# the private one.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exec dbus-run-session --config-file="$here/private_session.conf" -- \
    sh -c 'LUMRA_TEST_PRIVATE_BUS="$DBUS_SESSION_BUS_ADDRESS" exec "$@"' private-session "$@"
