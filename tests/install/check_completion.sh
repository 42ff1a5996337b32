#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Drives corvane-plan's bash completion as bash would, with stand-ins for the helpers of the
# bash-completion package, and checks that it offers every command corvane-plan --help lists.
#   check_completion.sh COMPLETION_FILE CORVANE_PLAN
set -uo pipefail
completion=${1:?completion file expected}
plan=${2:?corvane-plan expected}

_init_completion() {
  words=("${COMP_WORDS[@]}")
  cword=$COMP_CWORD
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD - 1]}
}
_filedir() { COMPREPLY=("<files${1:+ $1}>"); }
complete() { :; }
# shellcheck source=/dev/null
source "$completion"

fail=0
# offers "WORDS..." EXPECTED: the words offered for the last of WORDS.
offers() {
  read -r -a COMP_WORDS <<< "$1"
  [[ $1 == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _corvane_plan
  local got="${COMPREPLY[*]}"
  if [ "$got" != "$2" ]; then
    echo "completion of '$1': got '$got', expected '$2'"
    fail=1
  fi
}

offers "corvane-plan le" "legs"
offers "corvane-plan --dir /tmp l" "legs log"
offers "corvane-plan fpl --rules " "I V Y Z"
offers "corvane-plan --d" "--dir"
offers "corvane-plan --dir " "<files -d>"
offers "corvane-plan legs --" "--json --route"
offers "corvane-plan export w" "waypoints"
offers "corvane-plan export waypoints " "<files>"
offers "corvane-plan log --pdf " "<files pdf>"
offers "corvane-plan map --s" "--svg --size"
offers "corvane-plan map --png " "<files png>"
offers "corvane-plan import-ourairports --all" "--all-countries"
offers "corvane-plan winds --d" "--dry-run"
offers "corvane-plan winds " "<files>"

# Every command of --help, and no other.
listed=$("$plan" --help | sed -n '/^Commands:/,/^$/s/^  \([a-z-]*\)  .*/\1/p' | sort | tr '\n' ' ')
read -r -a COMP_WORDS <<< "corvane-plan"
COMP_WORDS+=("")
COMP_CWORD=1
COMPREPLY=()
_corvane_plan
offered=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
if [ "$listed" != "$offered" ]; then
  echo "corvane-plan --help lists '$listed', the completion offers '$offered'"
  fail=1
fi
exit $fail
