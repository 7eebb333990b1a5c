// The words of a text and of a query as the site's own search reads them
// (its index, written by pagesmith-site, and its page's program), so that
// the page's search finds the pages that the site's finds: letters folded
// (lower case, the ISO-8859-1 letters without their accents), a word cut at
// forty letters, a query's words each found by its beginning from three
// letters, words in double quotes found as a phrase.

// The ISO-8859-1 letters from 0xC0 on, folded; empty for the two signs.
// prettier-ignore
const plis = [
  "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
  "d", "n", "o", "o", "o", "o", "o", "", "o", "u", "u", "u", "u", "y", "th", "ss",
  "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
  "d", "n", "o", "o", "o", "o", "o", "", "o", "u", "u", "u", "u", "y", "th", "y",
];
const autreLettre = /[\p{L}\p{N}]/u;
const LONGUEUR_MAXIMALE = 40;
// A word's beginning finds the longer words from this many letters.
const DEBUT_MINIMAL = 3;

// A character folded, or null when it is no part of a word.
function plie(c) {
  const n = c.codePointAt(0);
  if ((n >= 48 && n <= 57) || (n >= 97 && n <= 122)) return c;
  if (n >= 65 && n <= 90) return String.fromCharCode(n + 32);
  if (n >= 0xc0 && n <= 0xff) return plis[n - 0xc0] || null;
  if (n > 0xff && autreLettre.test(c)) return c.toLowerCase();
  return null;
}

// The words of a text, folded, each with where it stands in the text:
// [{ mot, debut, fin }].
export function decoupeMots(texte) {
  const trouves = [];
  let mot = "";
  let debut = 0;
  let i = 0;
  for (const c of texte) {
    const p = plie(c);
    if (p) {
      if (mot === "") debut = i;
      mot += p;
    } else if (mot !== "") {
      trouves.push({ mot: mot.slice(0, LONGUEUR_MAXIMALE), debut, fin: i });
      mot = "";
    }
    i += c.length;
  }
  if (mot !== "") trouves.push({ mot: mot.slice(0, LONGUEUR_MAXIMALE), debut, fin: i });
  return trouves;
}

// The folded words of a text, each once, between spaces (" a b "), for
// trouveDansMots.
export function rassembleMots(texte) {
  return ` ${[...new Set(decoupeMots(texte).map((m) => m.mot))].join(" ")} `;
}

// A query: its terms ({ mot, debut }: debut when its beginning finds longer
// words, as every word of three letters or more outside quotes), each once,
// and its phrases (the words of each quoted part of two words or more).
export function litRequete(texte) {
  const termes = [];
  const phrases = [];
  texte.split('"').forEach((morceau, k) => {
    const ms = decoupeMots(morceau).map((m) => m.mot);
    const cite = k % 2 === 1;
    if (cite && ms.length > 1) phrases.push(ms);
    for (const mot of ms) if (!termes.some((t) => t.mot === mot)) termes.push({ mot, cite });
  });
  return {
    termes: termes.map(({ mot, cite }) => ({ mot, debut: !cite && mot.length >= DEBUT_MINIMAL })),
    phrases,
  };
}

// Whether a folded word is found by a term.
export function trouveTerme(terme, mot) {
  return terme.debut ? mot.startsWith(terme.mot) : mot === terme.mot;
}

// Whether words that rassembleMots gathered hold a term.
export function trouveDansMots(mots, terme) {
  return mots.includes(terme.debut ? ` ${terme.mot}` : ` ${terme.mot} `);
}

// Whether a text's words (decoupeMots's) hold a phrase's words in a row.
export function tientPhrase(mots, phrase) {
  for (let i = 0; i + phrase.length <= mots.length; i++) {
    let k = 0;
    while (k < phrase.length && mots[i + k].mot === phrase[k]) k++;
    if (k === phrase.length) return true;
  }
  return false;
}

// The line of a text where most of the query's terms stand (its phrases
// counting for more), with the words found in it and where the line
// begins in the text: { ligne, debut, marques: [{ mot, debut, fin }] }, or
// null when no line holds any.
export function choisitLigne(texte, requete) {
  let meilleure = null;
  let valeurMeilleure = 0;
  let debut = 0;
  for (const ligne of texte.split("\n")) {
    const ms = decoupeMots(ligne);
    const tenus = new Set();
    const marques = [];
    for (const m of ms) {
      requete.termes.forEach((t, k) => {
        if (trouveTerme(t, m.mot)) {
          tenus.add(k);
          marques.push(m);
        }
      });
    }
    let valeur = tenus.size;
    for (const phrase of requete.phrases) if (tientPhrase(ms, phrase)) valeur += requete.termes.length;
    if (valeur > valeurMeilleure) {
      meilleure = { ligne, debut, marques };
      valeurMeilleure = valeur;
    }
    debut += ligne.length + 1;
  }
  return meilleure;
}
