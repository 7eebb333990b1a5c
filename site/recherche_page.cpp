// The search page and its program, as every site has them.
#include "entrees.h"
#include "recherche.h"

// The class names and ids here are shared with the page's markup and with the program: the markup
// holds .aide and #resultats, while h2, ol, mark, .ligne and .reste appear only when montre and
// ligneMarquee build the results, so a renamed one must change in both strings. The hidden rule is
// !important so that no display rule added later can show the form or the More guides button while
// their attribute is set. In .ligne, pre-wrap keeps the runs of spaces of a page's text. The two
// colour-scheme rules stand after the GrayText one because, at equal specificity, the later rule
// wins.
constexpr std::string_view styleDeLaRecherche =
    "[hidden]{display:none!important}\n"
    "input[type=search]{width:min(32rem,100%);box-sizing:border-box;padding:.3rem}\n"
    "button{min-height:2rem;padding:.2rem .8rem}\n"
    "mark{background:Mark;color:MarkText}\n"
    ".ligne{margin:.1rem 0 .7rem;font-family:ui-monospace,monospace;font-size:.9rem;"
    "white-space:pre-wrap;overflow-wrap:anywhere}\n"
    "#resultats h2{font-size:1.1rem;margin:1.2rem 0 .3rem;overflow-wrap:anywhere}\n"
    "#resultats ol{margin:0;padding-left:1.6rem}\n"
    ".reste,.aide{color:GrayText}\n"
    "@media (prefers-color-scheme:dark){.reste,.aide{color:#b0b0b0}}\n"
    "@media (prefers-color-scheme:light){.reste,.aide{color:#595959}}\n";

// Joins the site's common beginning, the fixed body and the common end, in that order. It takes no
// argument because nothing in the body depends on the guides: their names, pages and texts reach
// the page through the scripts it loads when it is opened. The result must be written as
// search.html directly in OUTPUT, beside index.html and the search folder, because the link, the
// script's address and the addresses the program loads later (search/index.js, search/w/,
// search/t/) are relative, and a browser resolves them all against the page's address, not against
// that of search.js.
std::string pageDeRecherche() {
    // The program sets document.title to this same word, Search, when a query holds no word, and
    // ends the title with it when results are shown, so a change here needs the same change in
    // lance and montre.
    std::string html = debutDePageDuSite("Search", "", styleDeLaRecherche);
    // The program looks up the ids recherche, q, etat, resultats and plus as soon as it runs and
    // uses them without a test for null, so the script element must come after them all and a
    // missing form or field would stop it at its start. The form is hidden until the program shows
    // it, so that without JavaScript only the noscript text is seen. The field's name must stay q,
    // for the program reads and writes that parameter: search.html?q=word runs the query on
    // opening. The help's three letters repeat the limit in litLaRequete, and both must change
    // together.
    html += "<h1>Search</h1>\n"
            "<noscript><p>The search needs JavaScript, which this browser does not run for this "
            "page. Every page can still be opened from the <a href=\"index.html\">list of "
            "guides</a>.</p></noscript>\n"
            "<form id=\"recherche\" action=\"search.html\" method=\"get\" role=\"search\" "
            "hidden>\n<p><label for=\"q\">Words to find</label><br><input type=\"search\" "
            "id=\"q\" name=\"q\" autocomplete=\"off\" autofocus> <button "
            "type=\"submit\">Search</button></p>\n<p class=\"aide\">A page is found when it "
            "holds every word; the beginning of a word (three letters or more) finds the longer "
            "words; words in double quotes find the phrase. Letter case and accents do not "
            "matter.</p>\n</form>\n"
            "<p id=\"etat\" role=\"status\" aria-live=\"polite\"></p>\n"
            "<div id=\"resultats\"></div>\n"
            "<p><button type=\"button\" id=\"plus\" hidden>More guides</button></p>\n"
            "<script src=\"search/search.js\"></script>\n";
    // The script element above has no defer or async, so the program runs before the browser has
    // read this closing part. Nothing that the closing part adds exists yet at that moment, and an
    // element the program needs has to be put in the body above.
    html += finDePageDuSite();
    return html;
}

// The literal is raw so that the script's own backslashes, as in \n and \p{L}, reach the file
// unchanged. A query goes through lance, litLaRequete, cherche and montre; lance takes a new
// generation number, and after a wait an older query finds its number passed and leaves the
// results alone. In cherche, a title term outweighs any count: one title term and 3 occurrences
// rank 65539, above 65535, the most a page with no title term gets. The rank times 2^32, plus the
// reversed place, stays under 2^52, so a double holds it exactly and ties keep the collection's
// order.
constexpr std::string_view programme =
    R"js(// The search of a site opened from disk: the index's parts are plain
// scripts, each loaded by a script element when a query needs it, and each
// calls back into pagesmithRecherche as it runs.
"use strict";
(function () {
  const R = (window.pagesmithRecherche = window.pagesmithRecherche || {});
  const parties = new Map(); // key -> Map(word -> its pages, encoded)
  const textes = new Map(); // texts' id -> [[title, address, text], ...]
  const chargements = new Map(); // address -> promise
  let index = null;
  let clesDesParties = [];
  let nomsPlies = []; // each guide's name, as folded words

  R.index = (donnees) => {
    index = donnees;
    clesDesParties = donnees.parties ? donnees.parties.split(" ") : [];
    nomsPlies = donnees.ensembles.map((e) => mots(e[0]));
  };
  // A part's lines: each word after the letter that says how many letters
  // it shares with the word before it, a space, and its pages.
  const longueursCommunes = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  R.partie = (cle, lignes) => {
    const m = new Map();
    let precedent = "";
    for (const ligne of lignes.split("\n")) {
      const espace = ligne.indexOf(" ");
      if (espace < 1) continue;
      const mot = precedent.slice(0, longueursCommunes.indexOf(ligne[0])) + ligne.slice(1, espace);
      m.set(mot, ligne.slice(espace + 1));
      precedent = mot;
    }
    parties.set(cle, m);
  };
  R.textes = (id, pages) => textes.set(id, pages);

  function charge(adresse) {
    let promesse = chargements.get(adresse);
    if (!promesse) {
      promesse = new Promise((resoudre) => {
        const script = document.createElement("script");
        script.src = adresse;
        script.onload = () => {
          script.remove();
          resoudre(true);
        };
        script.onerror = () => {
          script.remove();
          resoudre(false);
        };
        document.head.appendChild(script);
      });
      chargements.set(adresse, promesse);
    }
    return promesse;
  }

  // Letters folded as the index folds them: lower case, and the ISO-8859-1
  // letters without their accents.
  const plis = [
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "o", "", "o", "u", "u", "u", "u", "y", "th", "ss",
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "o", "", "o", "u", "u", "u", "u", "y", "th", "y",
  ];
  const autreLettre = /[\p{L}\p{N}]/u;
  function plie(c) {
    const n = c.codePointAt(0);
    if ((n >= 48 && n <= 57) || (n >= 97 && n <= 122)) return c;
    if (n >= 65 && n <= 90) return String.fromCharCode(n + 32);
    if (n >= 0xc0 && n <= 0xff) return plis[n - 0xc0] || null;
    if (n > 0xff && autreLettre.test(c)) return c.toLowerCase();
    return null;
  }
  const longueurMaximale = 40;
  // The words of a text, folded, each with where it stands in the text.
  function motsAvecPlaces(texte) {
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
        trouves.push({ mot: mot.slice(0, longueurMaximale), debut, fin: i });
        mot = "";
      }
      i += c.length;
    }
    if (mot !== "") trouves.push({ mot: mot.slice(0, longueurMaximale), debut, fin: i });
    return trouves;
  }
  function mots(texte) {
    return motsAvecPlaces(texte).map((m) => m.mot);
  }

  // A query: its words, each found by its beginning when it has three
  // letters or more, and its quoted phrases.
  function litLaRequete(texte) {
    const termes = [];
    const phrases = [];
    const morceaux = texte.split('"');
    morceaux.forEach((morceau, k) => {
      const ms = mots(morceau);
      if (k % 2 === 1 && ms.length > 1) phrases.push(ms);
      for (const m of ms) if (!termes.some((t) => t.mot === m)) termes.push({ mot: m, phrase: k % 2 === 1 });
    });
    for (const t of termes) t.debut = !t.phrase && t.mot.length >= 3;
    return { termes, phrases };
  }

  // The value of an encoded number's letter: below base for the letters
  // of all digits but the last, from base on for the last.
  const suivis = "!#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNO";
  const derniers = "PQRSTUVWXYZ[]^_`abcdefghijklmnopqrstuvwxyz{|}~";
  const base = derniers.length;
  const valeurs = new Int8Array(128).fill(-1);
  for (let i = 0; i < base; i++) {
    valeurs[suivis.charCodeAt(i)] = i;
    valeurs[derniers.charCodeAt(i)] = base + i;
  }
  // Adds the pages of an encoded list to pages (key: guide * 2^20 + page;
  // value: count * 2 + in the title).
  const parGuide = 1048576;
  function decode(code, pages) {
    let ensemble = -1;
    let page = 0;
    let n = 0;
    let etape = 0; // 0: the step, 1: the page in a new guide, 2: the value
    let avecLaValeur = false;
    const ajoute = (valeur) => {
      const cle = ensemble * parGuide + page;
      const avant = pages.get(cle) || 0;
      pages.set(cle, ((avant >> 1) + (valeur >> 1)) * 2 + ((avant | valeur) & 1));
    };
    for (let i = 0; i < code.length; i++) {
      const v = valeurs[code.charCodeAt(i)];
      if (v < base) {
        n = n * base + v;
        continue;
      }
      n = n * base + (v - base);
      if (etape === 0) {
        avecLaValeur = (n & 1) === 1;
        const pas = n >>> 1;
        if (pas & 1) {
          ensemble += (pas + 1) / 2;
          etape = 1;
        } else {
          page += pas / 2;
          etape = 2;
        }
      } else if (etape === 1) {
        page = n;
        etape = 2;
      } else {
        ajoute(n);
        etape = 0;
      }
      if (etape === 2 && !avecLaValeur) {
        ajoute(2);
        etape = 0;
      }
      n = 0;
    }
  }

  // The parts that hold the words a term finds.
  function partiesDuTerme(terme) {
    const voulues = new Set();
    let profonde = "";
    for (const cle of clesDesParties) {
      if (terme.mot.startsWith(cle) && cle.length > profonde.length) profonde = cle;
      if (terme.debut && cle.startsWith(terme.mot)) voulues.add(cle);
    }
    if (profonde) voulues.add(profonde);
    return [...voulues];
  }

  const pause = () => new Promise((r) => setTimeout(r, 0));
  // Work in slices, so that typing never waits long.
  let tranche = performance.now();
  async function cede() {
    if (performance.now() - tranche > 12) {
      await pause();
      tranche = performance.now();
    }
  }

  // The pages that hold a term: from its words, and from the guides whose
  // names hold it (each of their pages, counted once).
  async function pagesDuTerme(terme) {
    const cles = partiesDuTerme(terme);
    await Promise.all(cles.map((c) => charge(`search/w/_${c}.js`)));
    const pages = new Map();
    for (const cle of cles) {
      const partie = parties.get(cle);
      if (!partie) continue;
      if (!terme.debut) {
        const code = partie.get(terme.mot);
        if (code) decode(code, pages);
        continue;
      }
      for (const [mot, code] of partie) {
        if (mot.startsWith(terme.mot)) {
          decode(code, pages);
          await cede();
        }
      }
    }
    nomsPlies.forEach((noms, e) => {
      if (noms.some((m) => (terme.debut ? m.startsWith(terme.mot) : m === terme.mot))) {
        for (let p = 0; p < index.ensembles[e][2]; p++) {
          const cle = e * parGuide + p;
          if (!pages.has(cle)) pages.set(cle, 0);
        }
      }
    });
    return pages;
  }

  // The texts loaded are kept for the next queries, the oldest let go
  // beyond a few hundred guides' (but those shown).
  const textesGardes = 200;
  function oublieLesTextes(montres) {
    for (const id of textes.keys()) {
      if (textes.size <= textesGardes) break;
      if (montres.has(id)) continue;
      textes.delete(id);
      chargements.delete(`search/t/${id}.js`);
    }
  }

  function texteDe(cle) {
    const e = Math.floor(cle / parGuide);
    const t = textes.get(index.ensembles[e][1]);
    return t ? t[cle % parGuide] : null;
  }
  async function chargeLesTextes(cles) {
    const ids = new Set(cles.map((c) => index.ensembles[Math.floor(c / parGuide)][1]));
    await Promise.all([...ids].map((id) => charge(`search/t/${id}.js`)));
  }

  function trouveLeTerme(terme, mot) {
    return terme.debut ? mot.startsWith(terme.mot) : mot === terme.mot;
  }
  // Whether the words of a text hold the phrase.
  function tientLaPhrase(ms, phrase) {
    for (let i = 0; i + phrase.length <= ms.length; i++) {
      let k = 0;
      while (k < phrase.length && ms[i + k].mot === phrase[k]) k++;
      if (k === phrase.length) return true;
    }
    return false;
  }

  // The line of a page where most of the terms stand, with where each
  // stands in it.
  function meilleureLigne(page, requete) {
    let meilleure = null;
    const lignes = page[2].split("\n");
    for (const ligne of lignes) {
      const ms = motsAvecPlaces(ligne);
      const tenus = new Set();
      const marques = [];
      for (const m of ms) {
        requete.termes.forEach((t, k) => {
          if (trouveLeTerme(t, m.mot)) {
            tenus.add(k);
            marques.push(m);
          }
        });
      }
      let valeur = tenus.size;
      for (const phrase of requete.phrases) if (tientLaPhrase(ms, phrase)) valeur += requete.termes.length;
      if (valeur > 0 && (!meilleure || valeur > meilleure.valeur)) meilleure = { ligne, marques, valeur };
    }
    return meilleure;
  }

  // The query's pages, best first: those whose titles hold the most terms,
  // then those that hold them most often, then the collection's order.
  async function cherche(requete) {
    let communes = null;
    for (const terme of requete.termes) {
      const pages = await pagesDuTerme(terme);
      if (communes === null) {
        communes = pages;
        for (const [cle, v] of communes) communes.set(cle, { titre: v & 1, compte: v >> 1 });
      } else {
        for (const [cle, r] of communes) {
          const v = pages.get(cle);
          if (v === undefined) communes.delete(cle);
          else {
            r.titre += v & 1;
            r.compte += v >> 1;
          }
        }
      }
      await cede();
      if (communes.size === 0) break;
    }
    // The pages in the collection's order, then each one's rank and place
    // in that order in one number, sorted as numbers: the title's terms
    // first, then the count, then the collection's order.
    const parOrdre = Float64Array.from(communes ? communes.keys() : []);
    parOrdre.sort();
    const place = 4294967296;
    const rangs = new Float64Array(parOrdre.length);
    for (let i = 0; i < parOrdre.length; i++) {
      const r = communes.get(parOrdre[i]);
      const rang = Math.min(r.titre, 15) * 65536 + Math.min(r.compte, 65535);
      rangs[i] = rang * place + (place - 1 - i);
    }
    rangs.sort();
    const cles = new Array(rangs.length);
    for (let i = 0; i < rangs.length; i++) cles[i] = parOrdre[place - 1 - (rangs[rangs.length - 1 - i] % place)];
    return { candidates: cles, communes, verifiees: 0, cles: requete.phrases.length ? [] : cles };
  }

  // Whether a page holds the query's phrases: read from its text, a guide's
  // texts at a time, the guides in the order of their best pages, until the
  // guides to show are found (so that a phrase of common words does not load
  // every guide's texts).
  async function verifieJusqua(groupesVoulus) {
    const c = courant;
    if (!c.aVerifier) {
      c.aVerifier = new Map();
      for (const cle of c.candidates) {
        const e = Math.floor(cle / parGuide);
        if (!c.aVerifier.has(e)) c.aVerifier.set(e, []);
        c.aVerifier.get(e).push(cle);
      }
      c.guidesAVerifier = [...c.aVerifier.keys()];
      c.guidesTrouves = 0;
    }
    while (c.verifiees < c.guidesAVerifier.length && c.guidesTrouves <= groupesVoulus) {
      const lot = c.guidesAVerifier.slice(c.verifiees, c.verifiees + 4);
      await chargeLesTextes(lot.map((e) => e * parGuide));
      for (const e of lot) {
        let trouve = false;
        for (const cle of c.aVerifier.get(e)) {
          const t = texteDe(cle);
          const ms = t ? motsAvecPlaces(`${t[0]}\n${t[2]}`) : [];
          if (c.requete.phrases.every((p) => tientLaPhrase(ms, p))) {
            c.cles.push(cle);
            trouve = true;
          }
          await cede();
        }
        if (trouve) c.guidesTrouves++;
      }
      c.verifiees += lot.length;
      oublieLesTextes(new Set());
    }
  }

  // The page itself.
  const formulaire = document.getElementById("recherche");
  const champ = document.getElementById("q");
  const etat = document.getElementById("etat");
  const resultats = document.getElementById("resultats");
  const plus = document.getElementById("plus");
  formulaire.hidden = false;
  champ.focus();

  const groupesMontres = 10;
  const pagesParGroupe = 5;
  let generation = 0;
  let courant = null;

  // A text fragment that finds the words in the page.
  function fragment(ligne, marques) {
    const debut = marques.length ? Math.min(...marques.map((m) => m.debut)) : 0;
    const fin = marques.length ? Math.max(...marques.map((m) => m.fin)) : ligne.length;
    const bout = ligne.slice(debut, fin).trim();
    if (!bout) return "";
    const code = (s) => encodeURIComponent(s).replace(/-/g, "%2D");
    return `#:~:text=${code(bout)}`;
  }

  function marquesDe(texte, requete) {
    return motsAvecPlaces(texte).filter((m) => requete.termes.some((t) => trouveLeTerme(t, m.mot)));
  }

  function ligneMarquee(ligne, marques) {
    const p = document.createElement("p");
    p.className = "ligne";
    let lu = 0;
    const tries = [...marques].sort((a, b) => a.debut - b.debut);
    for (const m of tries) {
      if (m.debut < lu) continue;
      p.append(ligne.slice(lu, m.debut));
      const mark = document.createElement("mark");
      mark.textContent = ligne.slice(m.debut, m.fin);
      p.append(mark);
      lu = m.fin;
    }
    p.append(ligne.slice(lu));
    return p;
  }

  async function montre(jusqua) {
    const ma = generation;
    if (courant.requete.phrases.length) await verifieJusqua(jusqua);
    if (ma !== generation) return;
    const { cles, requete } = courant;
    const complet = !requete.phrases.length || courant.verifiees >= courant.guidesAVerifier.length;
    // The pages by guide, the guides in the order of their best page.
    const groupes = new Map();
    for (const cle of cles) {
      const e = Math.floor(cle / parGuide);
      if (!groupes.has(e)) groupes.set(e, []);
      groupes.get(e).push(cle);
    }
    const ordre = [...groupes.keys()].slice(0, jusqua);
    const montrees = ordre.flatMap((e) => groupes.get(e).slice(0, pagesParGroupe));
    await chargeLesTextes(montrees);
    if (ma !== generation) return;
    resultats.replaceChildren();
    for (const e of ordre) {
      const section = document.createElement("section");
      const h2 = document.createElement("h2");
      h2.textContent = index.ensembles[e][0];
      const liste = document.createElement("ol");
      const pages = groupes.get(e);
      const avecLigne = pages.slice(0, pagesParGroupe).map((cle) => {
        const t = texteDe(cle);
        return { cle, t, meilleure: t ? meilleureLigne(t, requete) : null };
      });
      // Within a guide: the title's words first, then the line that holds
      // the most of them, then how often they stand in the page.
      const valeur = (x) => (x.meilleure ? x.meilleure.valeur : 0);
      avecLigne.sort((a, b) => {
        const ra = courant.communes.get(a.cle);
        const rb = courant.communes.get(b.cle);
        return rb.titre - ra.titre || valeur(b) - valeur(a) || rb.compte - ra.compte || a.cle - b.cle;
      });
      for (const { t, meilleure } of avecLigne) {
        if (!t) continue;
        const li = document.createElement("li");
        const a = document.createElement("a");
        a.href = t[1] + (meilleure ? fragment(meilleure.ligne, meilleure.marques) : "");
        const titre = t[0] || t[1];
        a.append(...ligneMarquee(titre, marquesDe(titre, requete)).childNodes);
        li.append(a);
        if (meilleure) li.append(ligneMarquee(meilleure.ligne, meilleure.marques));
        liste.append(li);
      }
      const reste = pages.length - Math.min(pages.length, pagesParGroupe);
      section.append(h2, liste);
      if (reste > 0) {
        const p = document.createElement("p");
        p.className = "reste";
        p.textContent = `and ${reste} more ${reste === 1 ? "page" : "pages"} of this guide`;
        section.append(p);
      }
      resultats.append(section);
    }
    plus.hidden = groupes.size <= jusqua;
    oublieLesTextes(new Set(montrees.map((c) => index.ensembles[Math.floor(c / parGuide)][1])));
    courant.jusqua = jusqua;
    // For checks: every page found once the phrases are checked in every
    // guide, each as [its guide's texts' id, its number among them].
    R.trouvees = complet ? cles.map((c) => [index.ensembles[Math.floor(c / parGuide)][1], c % parGuide]) : null;
    const n = cles.length;
    const g = groupes.size;
    const pagesEtGuides = `${n} ${n === 1 ? "page" : "pages"} in ${g} ${g === 1 ? "guide" : "guides"}`;
    etat.textContent = !complet
      ? `At least ${pagesEtGuides} hold the phrase, of the ${courant.candidates.length} pages that hold its words; More guides finds more.`
      : n === 0
        ? `No page holds ${requete.phrases.length ? "the phrase" : requete.termes.length > 1 ? "all these words" : "this word"}.`
        : `${pagesEtGuides}.`;
    document.title = `${champ.value.trim()} - Search`;
  }

  async function lance(texte, dansLAdresse) {
    const ma = ++generation;
    const requete = litLaRequete(texte);
    if (dansLAdresse) {
      const url = new URL(location.href);
      if (texte.trim()) url.searchParams.set("q", texte.trim());
      else url.searchParams.delete("q");
      history.replaceState(null, "", url.href);
    }
    if (requete.termes.length === 0) {
      resultats.replaceChildren();
      plus.hidden = true;
      etat.textContent = "";
      document.title = "Search";
      return;
    }
    etat.textContent = "Searching…";
    if (!index) await charge("search/index.js");
    if (!index) {
      etat.textContent = "The search's index is missing: run pagesmith-site again.";
      return;
    }
    const trouve = await cherche(requete);
    if (ma !== generation) return;
    courant = { ...trouve, requete };
    await montre(groupesMontres);
    if (ma === generation) window.dispatchEvent(new CustomEvent("pagesmith-resultats"));
  }

  let attente = 0;
  champ.addEventListener("input", () => {
    clearTimeout(attente);
    attente = setTimeout(() => lance(champ.value, true), 120);
  });
  formulaire.addEventListener("submit", (ev) => {
    ev.preventDefault();
    clearTimeout(attente);
    lance(champ.value, true);
  });
  plus.addEventListener("click", () => {
    if (courant) montre(courant.jusqua + groupesMontres);
  });
  const q = new URLSearchParams(location.search).get("q");
  if (q) {
    champ.value = q;
    lance(q, false);
  }
  charge("search/index.js");
})();
)js";

std::string_view programmeDeRecherche() {
    // The view points into a string literal, which lasts as long as the process, so a caller may
    // keep it without copying the text. Its length was counted up to the first null character when
    // the constant was built, so the program's text must not contain one, or the rest would be
    // left out.
    return programme;
}
