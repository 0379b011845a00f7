#!/usr/bin/env bash
# The commit-msg hook (.githooks/commit-msg) in a scratch repository, driven
# through real git commands: the messages it must let through, those it must
# refuse, and the commits git writes or replays itself (merge, rebase,
# cherry-pick, revert), which must never be stopped by it.
set -u
# A git command run from a hook or from "git rebase --exec" inherits the
# repository it runs in through these variables; the scratch repository
# below must never be that one.
unset GIT_DIR GIT_WORK_TREE GIT_INDEX_FILE GIT_OBJECT_DIRECTORY GIT_COMMON_DIR GIT_PREFIX
hook_dir=$(cd "$(dirname "$0")/../../.githooks" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export GIT_AUTHOR_NAME=test GIT_AUTHOR_EMAIL=test@example.invalid
export GIT_COMMITTER_NAME=test GIT_COMMITTER_EMAIL=test@example.invalid
export GIT_CONFIG_NOSYSTEM=1 HOME=$scratch GIT_EDITOR=true
cd "$scratch" && git init -q -b main repo && cd repo || exit 1
git config core.hooksPath "$hook_dir"
mkdir bench && echo 4246324 >bench/signature

failures=0
n=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# commit_with EXPECT NAME MESSAGE [git-commit options]: a commit of a new
# file with MESSAGE (written as is, escapes expanded by printf %b).
commit_with() {
  local expect=$1 name=$2 message=$3
  shift 3
  n=$((n + 1))
  echo "$n" >"file$n" && git add "file$n"
  printf '%b' "$message" >"$scratch/message"
  local before after
  before=$(git rev-parse -q --verify HEAD || echo none)
  git commit -q "$@" -F "$scratch/message" 2>"$scratch/stderr"
  after=$(git rev-parse -q --verify HEAD || echo none)
  if [ "$expect" = accept ] && [ "$before" = "$after" ]; then
    fail "$name: refused"; sed 's/^/    /' "$scratch/stderr"
  elif [ "$expect" = refuse ] && [ "$before" != "$after" ]; then
    fail "$name: let through"
  elif [ "$expect" = refuse ] && ! grep -q 'make test\|Bench: 4246324' "$scratch/stderr"; then
    fail "$name: the refusal does not show the form"
  fi
  git reset -q
}

s72=$(printf 'Bound the search below a check chain%.0s' 1 2)  # 72 characters
[ "${#s72}" = 72 ] || fail "the 72-character subject has ${#s72}"
times=$(printf '×%.0s' $(seq 72))                             # 72 characters, 144 bytes

commit_with accept "plain form" "Bound the search\n\nThe reason.\n\nBench: 4246324\n"
commit_with accept "subject of 72 characters" "$s72\n\nThe reason.\nBench: 4246324\n"
commit_with accept "72 two-byte characters" "$times\n\nThe reason.\n\nBench: 4246324\n"
commit_with accept "several paragraphs" "Split the node\n\nOne.\n\nTwo, 1.2 %% faster.\n\nBench: 4246324\n"
commit_with accept "blank lines and blanks around" "\n\nSplit the node  \n\n  The reason.\n\nBench: 4246324   \n\n\n"
commit_with accept "CRLF line ends" "Split the node\r\n\r\nThe reason.\r\n\r\nBench: 4246324\r\n"
commit_with accept "a changed total" "Change the search\n\nWhy it changed.\n\nBench: 4300001\n"
commit_with accept "comments and a scissors line stripped" \
  "Split the node\n# a comment\n\nThe reason.\n\nBench: 4246324\n# Please enter the message\n# ------------------------ >8 ------------------------\ndiff --git a/x b/x\n" \
  --cleanup=scissors
commit_with accept "comment lines stripped" "# header\nSplit the node\n\nThe reason.\n# note\nBench: 4246324\n# end\n" --cleanup=strip
commit_with accept "fixup commit" "fixup! Split the node\n"
commit_with accept "merge-like subject" "Merge branch 'x'\n"

commit_with refuse "subject of 73 characters" "${s72}x\n\nThe reason.\n\nBench: 4246324\n"
commit_with refuse "73 two-byte characters" "${times}×\n\nThe reason.\n\nBench: 4246324\n"
commit_with refuse "second line not blank" "Split the node\nThe reason.\n\nBench: 4246324\n"
commit_with refuse "no body" "Split the node\n\nBench: 4246324\n"
commit_with refuse "subject only" "Split the node\n"
commit_with refuse "no bench line" "Split the node\n\nThe reason.\n"
commit_with refuse "bench line not last" "Split the node\n\nThe reason.\n\nBench: 4246324\n\nMore.\n"
commit_with refuse "bench without a number" "Split the node\n\nThe reason.\n\nBench: unchanged\n"
commit_with refuse "bench in lower case" "Split the node\n\nThe reason.\n\nbench: 4246324\n"

# Commits git writes or replays. A side branch with old-style messages
# (written past the hook), then a merge, a rebase, a cherry-pick and a revert.
base=$(git rev-parse HEAD)
git checkout -q -b side
echo a >side1 && git add side1 && git commit -q --no-verify -m "an old-style subject without body or bench line"
echo b >side2 && git add side2 && git commit -q --no-verify -m "another one"
old=$(git rev-parse HEAD)
git checkout -q main
echo c >main1 && git add main1 && git commit -q -F - <<<$'Add a file on main\n\nTo diverge.\n\nBench: 4246324'
git merge -q --no-ff side 2>"$scratch/stderr" || { fail "merge commit refused"; cat "$scratch/stderr"; git merge --abort; }
git reset -q --hard HEAD~1 2>/dev/null
git checkout -q side
git rebase -q main 2>"$scratch/stderr" || { fail "rebase refused"; cat "$scratch/stderr"; git rebase --abort; }
git checkout -q main
git cherry-pick "$old" >/dev/null 2>"$scratch/stderr" || { fail "cherry-pick refused"; cat "$scratch/stderr"; git cherry-pick --abort; }
git revert --no-edit HEAD >/dev/null 2>"$scratch/stderr" || { fail "revert refused"; cat "$scratch/stderr"; git revert --abort; }
git -c sequence.editor=true rebase -q -i "$base" 2>"$scratch/stderr" || { fail "interactive rebase refused"; cat "$scratch/stderr"; git rebase --abort; }

# A rebase that stops on a conflict and goes on once it is resolved (the
# commit is made by "rebase --continue", with the old-style message).
git checkout -q -b conflict "$base"
echo mine >main1 && git add main1 && git commit -q --no-verify -m "an old-style change of main1"
git rebase -q main >/dev/null 2>&1 && fail "the rebase was expected to stop on a conflict"
echo resolved >main1 && git add main1
git rebase --continue >/dev/null 2>"$scratch/stderr" || { fail "rebase --continue refused"; cat "$scratch/stderr"; git rebase --abort; }
[ "$(git log -1 --format=%s)" = "an old-style change of main1" ] || fail "the continued rebase lost its commit"

total=$((n + 7))
echo "$((total - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
