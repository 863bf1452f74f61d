# Read by the scripts that take numbers (". scripts/arguments.sh"), so that a mistyped one is
# refused rather than run as nothing, which would report success.

# whole_number SCRIPT WHAT VALUE LEAST: fails with a line naming WHAT unless VALUE is a whole
# number of at least LEAST.
whole_number() {
  case "$3" in
    '' | *[!0-9]*) ;;
    *) [ "$3" -ge "$4" ] && return 0 ;;
  esac
  echo "$1: $2 must be a whole number of at least $4, not '$3'" >&2
  exit 2
}
