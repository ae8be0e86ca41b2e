#!/usr/bin/env bash
# Writes the seed corpora of the fuzz targets into DIR, one folder per target,
# from the transcript tests: every whole transcript for the loop, every line
# for the query, formula, interface and batch targets, every word for the
# number target. Files are named by their content's hash, so a repeated seed
# is kept once.
set -euo pipefail
out=${1:?usage: fuzz/make_corpus.sh DIR}
cd "$(dirname "$0")/.."
transcripts=(tests/transcripts/*.in)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Moves every file of $work/pieces into DIR under the hash of its content,
# without the line break that ends it.
keep_pieces() {
  local dir=$1 piece name
  mkdir -p "$dir"
  for piece in "$work"/pieces/*; do
    [ -e "$piece" ] || continue
    if [ "$(tail -c 1 "$piece" | od -An -c | tr -d ' ')" = '\n' ]; then
      head -c -1 "$piece" > "$piece.line"
      mv "$piece.line" "$piece"
    fi
    name=$(sha1sum < "$piece" | cut -c1-40)
    mv -f "$piece" "$dir/$name"
  done
}

rm -rf "$out"
mkdir -p "$out/repl"
for t in "${transcripts[@]}"; do
  cp "$t" "$out/repl/$(sha1sum < "$t" | cut -c1-40)"
done

rm -rf "$work/pieces" && mkdir "$work/pieces"
cat "${transcripts[@]}" | split -l 1 -a 6 - "$work/pieces/l"
keep_pieces "$out/query"
cp "$out/query"/* "$work/pieces/" 2> /dev/null || true
keep_pieces "$out/compound"
mkdir -p "$out/api" "$out/batch"
cp "$out/query"/* "$out/api/" 2> /dev/null || true
cp "$out/query"/* "$out/batch/" 2> /dev/null || true

# Formulas as chemists write them, for the usual notation's reader, besides
# the lines.
rm -rf "$work/pieces" && mkdir "$work/pieces"
printf '%s\n' 'CuSO4·5H2O' 'Ca3(PO4)2' '[Fe(CN)6]3-' 'K4[Fe(CN)6]' '{[Co(NH3)6]}Cl3' \
  'SO4^2-' 'SO4(2-)' 'Fe3+' 'Fe+3' 'NH4+' 'C22H22N5O2-' 'C6H5O7-3' 'H₂O' 'SO₄²⁻' \
  'C34 H32 Fe N4 O4' 'O4 S -2' 'Na2B4O7•10H2O' 'CH3(CH2)14COOH' 'H2O)' '(H2O' 'Fe0.95O' |
  split -l 1 -a 6 - "$work/pieces/u"
cp "$out/query"/* "$work/pieces/" 2> /dev/null || true
keep_pieces "$out/usual"

rm -rf "$work/pieces" && mkdir "$work/pieces"
cat "${transcripts[@]}" | tr -s ' \t\r' '\n\n\n' | split -l 1 -a 6 - "$work/pieces/w"
keep_pieces "$out/number"

# Tables: the first byte chooses CSV (odd) or TSV (even); each transcript's
# lines as the formula column of both, and a few quoted CSV rows.
mkdir -p "$out/table"
for t in "${transcripts[@]}"; do
  name=$(sha1sum < "$t" | cut -c1-40)
  { printf '\001id,formula\r\n'; awk '{ gsub(/"/, "\"\""); printf "%d,\"%s\"\r\n", NR, $0 }' "$t"; } \
    > "$out/table/csv-$name"
  { printf '\002id\tformula\n'; awk '{ printf "%d\t%s\n", NR, $0 }' "$t"; } > "$out/table/tsv-$name"
done
printf '\001\xef\xbb\xbfformula,note\n"H2 O","two\nlines"\n"Na Cl\n",x\n"open\n1,2\n' \
  > "$out/table/csv-quoted"
