# Sourced by run.sh: a throwaway PostgreSQL cluster that the Windows programs
# under wine reach over TCP (wine's Winsock is the host's), TLS only: a
# self-signed certificate, and pg_hba.conf takes nothing but hostssl on
# 127.0.0.1, so every connection that gets through used TLS. Trust
# authentication, as the Linux tests' cluster (tests/support/ThrowawayPostgres.cpp).
# pg_start sets PG_PORT and PG_USER, or says why not and returns 1; pg_stop ends it.

PG_DIR=""
PG_BIN=""
PG_USER=velyra_test

# The newest server installed the Debian way (/usr/lib/postgresql/<major>/bin).
pg_find_server() {
  local bin
  for bin in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -t/ -k5 -n -r); do
    if [ -x "$bin/initdb" ] && [ -x "$bin/pg_ctl" ] && [ -x "$bin/postgres" ] && [ -x "$bin/createdb" ]; then
      echo "$bin"
      return 0
    fi
  done
  return 1
}

# Runs a server program as the unprivileged postgres user when we are root
# (the server refuses to run as root).
pg_as_server() {
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

pg_start() {
  PG_BIN=$(pg_find_server) || { echo "no PostgreSQL server (scripts/install-deps.sh installs it)"; return 1; }
  if [ "$(id -u)" = 0 ] && ! id postgres >/dev/null 2>&1; then
    echo "running as root, and there is no 'postgres' user to run the server as"
    return 1
  fi
  PG_DIR=$(mktemp -d /tmp/velyra-wine-pg.XXXXXX)
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 \
    -keyout "$PG_DIR/server.key" -out "$PG_DIR/server.crt" >/dev/null 2>&1 \
    || { echo "openssl could not make a certificate"; return 1; }
  chmod 600 "$PG_DIR/server.key"
  [ "$(id -u)" = 0 ] && chown -R postgres: "$PG_DIR"
  pg_as_server "$PG_BIN/initdb" --no-sync --auth=trust --encoding=UTF8 --no-locale --username=$PG_USER \
    -D "$PG_DIR/data" >"$PG_DIR/initdb.log" 2>&1 || { cat "$PG_DIR/initdb.log"; return 1; }
  printf 'local all all trust\nhostssl all all 127.0.0.1/32 trust\n' >"$PG_DIR/data/pg_hba.conf"
  # A free port: one nobody answers on, and the server's start proves it.
  local try
  for try in 1 2 3 4 5; do
    PG_PORT=$(( 20000 + RANDOM % 40000 ))
    if (exec 3<>"/dev/tcp/127.0.0.1/$PG_PORT") 2>/dev/null; then continue; fi
    if pg_as_server "$PG_BIN/pg_ctl" -w -t 60 -D "$PG_DIR/data" -l "$PG_DIR/server.log" -o "-p $PG_PORT \
         -k $PG_DIR -c listen_addresses=127.0.0.1 -c max_connections=20 -c fsync=off \
         -c synchronous_commit=off -c full_page_writes=off -c ssl=on \
         -c ssl_cert_file=$PG_DIR/server.crt -c ssl_key_file=$PG_DIR/server.key" start >/dev/null 2>&1; then
      return 0
    fi
  done
  tail -20 "$PG_DIR/server.log"
  return 1
}

# Makes database $1 on the running server.
pg_create_database() {
  pg_as_server "$PG_BIN/createdb" -h "$PG_DIR" -p "$PG_PORT" -U $PG_USER "$1"
}

pg_stop() {
  [ -n "$PG_DIR" ] || return 0
  pg_as_server "$PG_BIN/pg_ctl" -w -D "$PG_DIR/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$PG_DIR"
  PG_DIR=""
}
