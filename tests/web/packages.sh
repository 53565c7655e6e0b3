# Sourced: installs the npm packages of package-lock.json beside this file
# when they are missing or out of date.
web_tests_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if ! cmp -s "$web_tests_dir/package-lock.json" "$web_tests_dir/node_modules/.installed-lock.json"; then
  (cd "$web_tests_dir" && npm ci --no-audit --no-fund) || exit 1
  cp "$web_tests_dir/package-lock.json" "$web_tests_dir/node_modules/.installed-lock.json"
fi
