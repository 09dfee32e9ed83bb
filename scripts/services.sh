#!/usr/bin/env bash
# Private database servers and ODBC data sources for one test run.
# Source this file, call start_test_services, and stop_test_services when done (the
# caller installs the trap). Everything lives in one temporary folder; servers listen
# on 127.0.0.1 only, on free ports.

TEST_PG_USER=tarnwick
TEST_PG_PASSWORD=tarnwick-pg-test
TEST_MARIADB_USER=tarnwick
TEST_MARIADB_PASSWORD=tarnwick-maria-test
TEST_DATABASE=tarnwick
# A second database on each server, for aliases that name a database other than their data
# source's.
TEST_OTHER_DATABASE=tarnwick_other

services_dir=""
pg_data=""
pg_spare_data=""
pg_bin=""
maria_bin=""
maria_install_db=""
maria_port=""
maria_pid=""
maria_main_pid=""
maria_spare_pid=""
secrets_dbus_pid=""
secrets_keyring_pid=""

run_as() {  # run_as USER CMD...: servers refuse root, so they run as their own system user
  local user=$1; shift
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u "$user" -- "$@"
  else
    "$@"
  fi
}

free_port() {
  local port
  for _ in $(seq 1 50); do
    port=$(( 20000 + RANDOM % 40000 ))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return 0
    fi
  done
  return 1
}

driver_file() {  # driver_file NAME: full path of an installed ODBC driver library
  local found
  found=$(find /usr/lib /usr/local/lib -name "$1" 2>/dev/null | head -n 1)
  [ -n "$found" ] || { echo "services: ODBC driver $1 is not installed" >&2; return 1; }
  echo "$found"
}

start_postgres() {
  pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  if [ -z "$pg_bin" ]; then
    echo "services: no PostgreSQL server installed" >&2
    return 1
  fi
  pg_data="$services_dir/pg"
  mkdir -p "$pg_data"
  printf '%s\n' "$TEST_PG_PASSWORD" > "$services_dir/pg.pw"
  if [ "$(id -u)" -eq 0 ]; then chown postgres "$pg_data" "$services_dir/pg.pw"; fi
  run_as postgres "$pg_bin/initdb" -D "$pg_data" -U "$TEST_PG_USER" --pwfile="$services_dir/pg.pw" \
      --auth=scram-sha-256 --encoding=UTF8 --locale=C.UTF-8 >"$services_dir/pg-initdb.log" 2>&1 || {
    cat "$services_dir/pg-initdb.log" >&2; return 1; }
  # A second server from the same fresh cluster, for the one test that stops a server.
  pg_spare_data="$services_dir/pg-spare"
  cp -a "$pg_data" "$pg_spare_data"
  PG_PORT=$(start_pg_cluster "$pg_data") || { cat "$pg_data/server.log" >&2; return 1; }
  echo "services: PostgreSQL on 127.0.0.1:$PG_PORT"
  PG_SPARE_PORT=$(start_pg_cluster "$pg_spare_data") || {
    echo "services: the spare PostgreSQL server did not start" >&2; PG_SPARE_PORT=""; }
  [ -n "$PG_SPARE_PORT" ] && write_pg_spare_control
  return 0
}

pg_start_command() {  # pg_start_command DATA PORT: the command that starts that cluster
  echo "$pg_bin/pg_ctl -D $1 -w -t 60 -l $1/server.log -o '-c listen_addresses=127.0.0.1 -p $2 -k $1 -c fsync=off' start"
}

start_pg_cluster() {  # start_pg_cluster DATA: starts it on a free port, creates the test database, prints the port
  local tries port
  for tries in 1 2 3 4 5; do
    port=$(free_port)
    if run_as postgres bash -c "$(pg_start_command "$1" "$port")" >/dev/null; then
      PGPASSWORD=$TEST_PG_PASSWORD "$pg_bin/psql" -q -h 127.0.0.1 -p "$port" -U "$TEST_PG_USER" -d postgres \
          -c "CREATE DATABASE $TEST_DATABASE" -c "CREATE DATABASE $TEST_OTHER_DATABASE" >/dev/null || return 1
      echo "$port"
      return 0
    fi
  done
  return 1
}

write_pg_spare_control() {  # pg-spare.sh stop|crash|start: what a test runs to stop the spare server (crash: at once, as a
                            # failing server goes) and start it again
  local as_postgres=""
  [ "$(id -u)" -eq 0 ] && as_postgres="runuser -u postgres --"
  cat > "$services_dir/pg-spare.sh" <<SCRIPT
#!/usr/bin/env bash
case "\$1" in
  stop) exec $as_postgres $pg_bin/pg_ctl -D $pg_spare_data -m fast -w stop ;;
  crash) exec $as_postgres $pg_bin/pg_ctl -D $pg_spare_data -m immediate -w stop ;;
  start) exec $as_postgres bash -c "$(pg_start_command "$pg_spare_data" "$PG_SPARE_PORT")" ;;
  *) echo "usage: \$0 stop|crash|start" >&2; exit 2 ;;
esac
SCRIPT
  chmod 0755 "$services_dir/pg-spare.sh"
}

stop_postgres() {
  local data
  for data in "$pg_data" "$pg_spare_data"; do
    [ -n "$data" ] && [ -f "$data/postmaster.pid" ] || continue
    run_as postgres "$pg_bin/pg_ctl" -D "$data" -m immediate -w stop >/dev/null 2>&1 || true
  done
}

wait_for_mariadb() {  # wait_for_mariadb SOCKET PID: true once the server answers on its socket, false when it ended
  local i
  for i in $(seq 1 120); do
    [ -S "$1" ] && mariadb --no-defaults -S "$1" -u root -e 'SELECT 1' >/dev/null 2>&1 && return 0
    kill -0 "$2" 2>/dev/null || return 1
    sleep 0.5
  done
  return 1
}

maria_server_command() {  # maria_server_command DIR PORT: the command that starts the server of that folder
  echo "$maria_bin --no-defaults --datadir=$1/data --tmpdir=$1/tmp --socket=$1/mysqld.sock --port=$2" \
       "--bind-address=127.0.0.1 --pid-file=$1/mysqld.pid --log-error=$1/error.log" \
       "--innodb-flush-log-at-trx-commit=0 --skip-log-bin --max-allowed-packet=256M" \
       "--character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci"
}

# start_maria_server DIR: a server with its data in DIR on a free port, its databases and the
# test user made; sets maria_port and maria_pid (of the command that runs it).
start_maria_server() {
  local dir=$1 tries
  # A temporary folder of this run's own: runs side by side on one machine share /tmp.
  mkdir -p "$dir/data" "$dir/tmp"
  if [ "$(id -u)" -eq 0 ]; then chown -R mysql "$dir"; fi
  run_as mysql "$maria_install_db" --no-defaults --datadir="$dir/data" --tmpdir="$dir/tmp" \
      --auth-root-authentication-method=normal --skip-test-db >"$dir/install.log" 2>&1 || {
    cat "$dir/install.log" >&2; return 1; }
  # The free port can be taken by another run between the probe and the bind: try another.
  for tries in 1 2 3 4 5; do
    maria_port=$(free_port)
    run_as mysql bash -c "exec $(maria_server_command "$dir" "$maria_port")" >>"$dir/error.log" 2>&1 &
    maria_pid=$!
    if wait_for_mariadb "$dir/mysqld.sock" "$maria_pid"; then break; fi
    if [ "$tries" -eq 5 ] || ! grep -q "Address already in use" "$dir/error.log"; then
      cat "$dir/error.log" >&2
      return 1
    fi
    : >"$dir/error.log"
  done
  mariadb --no-defaults -S "$dir/mysqld.sock" -u root <<SQL
CREATE DATABASE $TEST_DATABASE CHARACTER SET utf8mb4;
CREATE DATABASE $TEST_OTHER_DATABASE CHARACTER SET utf8mb4;
CREATE USER '$TEST_MARIADB_USER'@'127.0.0.1' IDENTIFIED BY '$TEST_MARIADB_PASSWORD';
CREATE USER '$TEST_MARIADB_USER'@'localhost' IDENTIFIED BY '$TEST_MARIADB_PASSWORD';
GRANT ALL ON *.* TO '$TEST_MARIADB_USER'@'127.0.0.1' WITH GRANT OPTION;
GRANT ALL ON *.* TO '$TEST_MARIADB_USER'@'localhost' WITH GRANT OPTION;
SQL
}

start_mariadb() {
  maria_bin=$(command -v mariadbd || command -v mysqld || ls /usr/sbin/mariadbd /usr/sbin/mysqld 2>/dev/null | head -n 1)
  maria_install_db=$(command -v mariadb-install-db || command -v mysql_install_db || true)
  if [ -z "$maria_bin" ] || [ -z "$maria_install_db" ]; then
    echo "services: no MariaDB server installed" >&2
    return 1
  fi
  start_maria_server "$services_dir/maria" || return 1
  MARIADB_PORT=$maria_port
  MARIADB_SOCKET="$services_dir/maria/mysqld.sock"
  maria_main_pid=$maria_pid
  echo "services: MariaDB on 127.0.0.1:$MARIADB_PORT"
  # A second server, for the tests that kill or restart a server.
  if start_maria_server "$services_dir/maria-spare"; then
    MARIADB_SPARE_PORT=$maria_port
    maria_spare_pid=$maria_pid
    write_maria_spare_control
  else
    echo "services: the spare MariaDB server did not start" >&2
  fi
  maria_pid=$maria_main_pid
}

# maria-spare.sh stop|crash|start: what a test runs to stop the spare MariaDB server (crash: at
# once, as a failing server goes) and start it again, waiting for either.
write_maria_spare_control() {
  local dir="$services_dir/maria-spare" as_mysql=""
  [ "$(id -u)" -eq 0 ] && as_mysql="runuser -u mysql --"
  cat > "$services_dir/maria-spare.sh" <<SCRIPT
#!/usr/bin/env bash
pid=\$(cat $dir/mysqld.pid 2>/dev/null)
gone() { for i in \$(seq 1 240); do kill -0 "\$pid" 2>/dev/null || return 0; sleep 0.25; done; return 1; }
case "\$1" in
  stop) [ -n "\$pid" ] && kill "\$pid" && gone ;;
  crash) [ -n "\$pid" ] && kill -9 "\$pid" && gone && rm -f $dir/mysqld.pid ;;
  start)
    setsid $as_mysql bash -c "exec $(maria_server_command "$dir" "$MARIADB_SPARE_PORT")" >>$dir/error.log 2>&1 </dev/null &
    for i in \$(seq 1 240); do
      mariadb --no-defaults -S $dir/mysqld.sock -u root -e 'SELECT 1' >/dev/null 2>&1 && exit 0
      sleep 0.25
    done
    exit 1 ;;
  *) echo "usage: \$0 stop|crash|start" >&2; exit 2 ;;
esac
SCRIPT
  chmod 0755 "$services_dir/maria-spare.sh"
}

stop_mariadb() {
  [ -n "$maria_pid" ] || return 0
  local pids="$maria_pid ${maria_spare_pid:-}" server_pid i
  for server_pid in "$services_dir/maria/mysqld.pid" "$services_dir/maria-spare/mysqld.pid"; do
    pids="$pids $(cat "$server_pid" 2>/dev/null || true)"
  done
  # shellcheck disable=SC2086
  kill $pids 2>/dev/null || true
  for i in $(seq 1 80); do
    # shellcheck disable=SC2086
    kill -0 $pids 2>/dev/null || break
    sleep 0.25
  done
  # shellcheck disable=SC2086
  kill -9 $pids 2>/dev/null || true
  maria_pid="" maria_spare_pid=""
}

# A private session bus with a Secret Service on it (gnome-keyring's, its keyring in the run's
# folder and unlocked), for the tests of saved passwords.
start_secret_service() {
  local dir="$services_dir/secrets" bus i
  command -v dbus-daemon >/dev/null && command -v gnome-keyring-daemon >/dev/null || return 1
  mkdir -p "$dir/data" "$dir/run" && chmod 0700 "$dir/run"
  bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || return 1
  secrets_dbus_pid=$(echo "$bus" | sed -n 2p)
  export DBUS_SESSION_BUS_ADDRESS=$(echo "$bus" | sed -n 1p)
  printf 'tarnwick-keyring-test' | XDG_DATA_HOME="$dir/data" XDG_RUNTIME_DIR="$dir/run" \
    gnome-keyring-daemon --foreground --unlock --components=secrets >"$dir/keyring.log" 2>&1 &
  secrets_keyring_pid=$!
  echo "$secrets_dbus_pid $secrets_keyring_pid" >"$dir/pids"
  for i in $(seq 1 80); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true' &&
      export TARNWICK_TEST_SECRET_SERVICE=1 && return 0
    sleep 0.25
  done
  return 1
}

stop_secret_service() {
  [ -n "$secrets_keyring_pid" ] && kill "$secrets_keyring_pid" 2>/dev/null || true
  [ -n "$secrets_dbus_pid" ] && kill "$secrets_dbus_pid" 2>/dev/null || true
  secrets_keyring_pid="" secrets_dbus_pid=""
  unset TARNWICK_TEST_SECRET_SERVICE
}

write_odbc_ini() {
  local odbc="$services_dir/odbc"
  mkdir -p "$odbc"
  cat > "$odbc/odbcinst.ini" <<INI
[SQLite3]
Description=SQLite3 ODBC Driver
Driver=$(driver_file libsqlite3odbc.so)
Setup=$(driver_file libsqlite3odbc.so)
UsageCount=1

[PostgreSQL Unicode]
Description=PostgreSQL ODBC driver (Unicode version)
Driver=$(driver_file psqlodbcw.so)
UsageCount=1

[PostgreSQL ANSI]
Description=PostgreSQL ODBC driver (ANSI version)
Driver=$(driver_file psqlodbca.so)
UsageCount=1

[MariaDB Unicode]
Description=MariaDB Connector/ODBC (Unicode)
Driver=$(driver_file libmaodbc.so)
UsageCount=1
INI
  cat > "$odbc/odbc.ini" <<INI
[tarnwick_sqlite]
Driver=SQLite3
Database=$services_dir/sqlite/test.db
INI
  local name port
  for name in tarnwick_pg:${PG_PORT:-} tarnwick_pg_spare:${PG_SPARE_PORT:-}; do
    port=${name#*:}
    [ -n "$port" ] || continue
    cat >> "$odbc/odbc.ini" <<INI

[${name%%:*}]
Driver=PostgreSQL Unicode
Servername=127.0.0.1
Port=$port
Database=$TEST_DATABASE
INI
  done
  if [ -n "${PG_PORT:-}" ]; then
    # The same server for a data source that sets how psqlODBC reads results itself.
    cat >> "$odbc/odbc.ini" <<INI

[tarnwick_pg_whole_results]
Driver=PostgreSQL Unicode
Servername=127.0.0.1
Port=$PG_PORT
Database=$TEST_DATABASE
UseDeclareFetch=0
INI
  fi
  for name in tarnwick_maria:${MARIADB_PORT:-} tarnwick_maria_spare:${MARIADB_SPARE_PORT:-}; do
    port=${name#*:}
    [ -n "$port" ] || continue
    cat >> "$odbc/odbc.ini" <<INI

[${name%%:*}]
Driver=MariaDB Unicode
Server=127.0.0.1
Port=$port
Database=$TEST_DATABASE
INI
  done
  : > "$odbc/user-odbc.ini"
  mkdir -p "$services_dir/sqlite"
  # The SQLite data source's file exists from the start, whichever test reaches it first.
  sqlite3 "$services_dir/sqlite/test.db" "CREATE TABLE services_made (x); DROP TABLE services_made;"
  export ODBCSYSINI="$odbc" ODBCINSTINI=odbcinst.ini ODBCINI="$odbc/user-odbc.ini"
}

# Where the run's folder goes: a folder in memory where the machine has one with room to spare
# (the servers and the SQLite files of the tests then commit without waiting for the disk; the
# servers already run without fsync), else the temporary folder. TARNWICK_SERVICES_BASE chooses.
services_base() {
  if [ -n "${TARNWICK_SERVICES_BASE:-}" ]; then
    echo "$TARNWICK_SERVICES_BASE"
  elif [ -d /dev/shm ] && [ -w /dev/shm ] && [ "$(df --output=avail -k /dev/shm 2>/dev/null | tail -n 1)" -gt 4194304 ] 2>/dev/null; then
    echo /dev/shm
  else
    echo "${TMPDIR:-/tmp}"
  fi
}

start_test_services() {
  services_dir=$(mktemp -d "$(services_base)/tarnwick-services.XXXXXX")
  chmod 0755 "$services_dir"
  PG_PORT="" PG_SPARE_PORT="" MARIADB_PORT="" MARIADB_SPARE_PORT=""
  start_postgres || echo "services: PostgreSQL is not available; its tests will fail in CI" >&2
  start_mariadb || echo "services: MariaDB is not available; its tests will fail in CI" >&2
  start_secret_service || echo "services: no private Secret Service; the saved-password tests will fail in CI" >&2
  write_odbc_ini
  echo "services: folder $services_dir"
  export TARNWICK_TEST_DIR="$services_dir"
  export TARNWICK_TEST_SQLITE_DSN=tarnwick_sqlite
  export TARNWICK_TEST_SQLITE_FILE="$services_dir/sqlite/test.db"
  export TARNWICK_TEST_OTHER_DATABASE=$TEST_OTHER_DATABASE
  if [ -n "$PG_PORT" ]; then
    export TARNWICK_TEST_PG_DSN=tarnwick_pg TARNWICK_TEST_PG_WHOLE_RESULTS_DSN=tarnwick_pg_whole_results \
           TARNWICK_TEST_PG_UID=$TEST_PG_USER \
           TARNWICK_TEST_PG_PWD=$TEST_PG_PASSWORD TARNWICK_TEST_PG_PORT=$PG_PORT \
           TARNWICK_TEST_PG_BIN=$pg_bin
  fi
  if [ -n "$PG_SPARE_PORT" ]; then
    export TARNWICK_TEST_PG_SPARE_DSN=tarnwick_pg_spare TARNWICK_TEST_PG_SPARE_CONTROL="$services_dir/pg-spare.sh"
  fi
  if [ -n "$MARIADB_PORT" ]; then
    export TARNWICK_TEST_MARIADB_DSN=tarnwick_maria TARNWICK_TEST_MARIADB_UID=$TEST_MARIADB_USER \
           TARNWICK_TEST_MARIADB_PWD=$TEST_MARIADB_PASSWORD TARNWICK_TEST_MARIADB_PORT=$MARIADB_PORT \
           TARNWICK_TEST_MARIADB_SOCKET=$MARIADB_SOCKET
  fi
  if [ -n "$MARIADB_SPARE_PORT" ]; then
    export TARNWICK_TEST_MARIADB_SPARE_DSN=tarnwick_maria_spare \
           TARNWICK_TEST_MARIADB_SPARE_CONTROL="$services_dir/maria-spare.sh"
  fi
}

# From another shell: stops the servers of a run, given its folder (TARNWICK_TEST_DIR of the
# shell that started them, also printed at the start), and removes the folder.
stop_test_services_in() {
  local dir=$1 data server_pid i
  [ -n "$dir" ] && [ -d "$dir" ] || { echo "services: no folder '$dir'" >&2; return 1; }
  pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  for data in "$dir/pg" "$dir/pg-spare"; do
    [ -f "$data/postmaster.pid" ] || continue
    run_as postgres "$pg_bin/pg_ctl" -D "$data" -m immediate -w stop >/dev/null 2>&1 || true
  done
  for data in "$dir/maria" "$dir/maria-spare"; do
    server_pid=$(cat "$data/mysqld.pid" 2>/dev/null || true)
    [ -n "$server_pid" ] || continue
    kill "$server_pid" 2>/dev/null || true
    for i in $(seq 1 80); do kill -0 "$server_pid" 2>/dev/null || break; sleep 0.25; done
    kill -9 "$server_pid" 2>/dev/null || true
  done
  [ -f "$dir/secrets/pids" ] && kill $(cat "$dir/secrets/pids") 2>/dev/null || true
  rm -rf "$dir"
}

stop_test_services() {
  stop_postgres
  stop_mariadb
  stop_secret_service
  [ -n "$services_dir" ] && rm -rf "$services_dir"
  services_dir=""
}
