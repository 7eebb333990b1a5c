// The web page's checks of where a person looks and how one reaches it: the
// layout from 360 to 1280 px, the phone's, the keyboard, the screen reader,
// axe-core, the dark scheme, the screenshots.
import {
  axeScript,
  check,
  darkNarrowScreenshot,
  darkScreenshot,
  expect,
  guideFile,
  helpers,
  linkedSet,
  looseLinks,
  manyNodes,
  narrowScreenshot,
  openTool,
  sample,
  utf8Guide,
} from "./harness.mjs";

// A guide whose titles are long, and differ only at their ends.
function longTitles() {
  let text = "@database long.guide\n";
  for (let n = 0; n < 12; n++)
    text += `@node Chapter${n} "The reference manual of the system, chapter ${n}: its commands"\ntext ${n}\n@endnode\n`;
  return guideFile("long.guide", text);
}

check(
  "side by side on a desktop, the list above a full-width preview on a phone, nothing wider than the window",
  async ({ page, origin }) => {
    const { waitShown, convertAndCompare } = await openTool(page, origin);
    await convertAndCompare(sample);
    await waitShown("Main.html");
    // The layout: side by side on a desktop; on a phone the list above the
    // preview, which takes the full width, and nothing wider than the screen.
    for (const [width, file] of [
      [1280, null],
      [360, null],
      [390, null],
    ]) {
      await page.setViewportSize({ width, height: 844 });
      const box = await page.evaluate(() => {
        const r = (id) => document.querySelector(id).getBoundingClientRect();
        return { nav: r("nav"), cadre: r("#cadre"), scroll: document.documentElement.scrollWidth };
      });
      expect(box.scroll <= width, `at ${width} px nothing is wider than the window (${box.scroll})`);
      if (width >= 1000) {
        expect(
          box.nav.right <= box.cadre.left && box.cadre.width > 700,
          `at ${width} px the list is beside the preview`,
        );
      } else {
        expect(
          box.nav.bottom <= box.cadre.top && box.cadre.width >= width - 40,
          `at ${width} px the list is above a full-width preview (${box.cadre.width} px)`,
        );
      }
      if (file) await page.screenshot({ path: file, fullPage: true });
    }
    await page.setViewportSize({ width: 1280, height: 860 });
  },
);

check(
  "the keyboard alone reaches a link of the preview, and moves in the list with the arrows",
  async ({ page, origin }) => {
    const { waitShown, convertAndCompare } = await openTool(page, origin);
    // The keyboard alone: the focus on the result after a conversion; the page
    // list one Tab stop, moved with the arrow keys; a link of the preview
    // within 15 Tabs of the picker; the skip link to the preview.
    await convertAndCompare(sample);
    await waitShown("Main.html");
    expect(
      (await page.evaluate(() => document.activeElement.id)) === "titre-resultat",
      "the focus is on the result after a conversion",
    );
    expect(
      (await page.$$eval("#pages button", (b) => b.filter((x) => x.tabIndex === 0).length)) === 1,
      "the page list is one Tab stop",
    );
    await page.focus("#fichier");
    let tabs = 0;
    const inPreview = () =>
      page.evaluate(
        () =>
          document.activeElement.id === "cadre" &&
          document.getElementById("cadre").contentDocument.activeElement.tagName === "A",
      );
    while (tabs < 15 && !(await inPreview())) {
      await page.keyboard.press("Tab");
      tabs += 1;
    }
    expect(await inPreview(), `a link of the preview is within 15 Tabs of the picker (${tabs})`);
    await page.focus("#titre-resultat");
    await page.keyboard.press("Tab");
    expect(
      (await page.evaluate(() => document.activeElement.id)) === "saut",
      "the first Tab from the result is the skip link",
    );
    expect(await page.isVisible("#saut"), "the skip link shows when it has the focus");
    await page.keyboard.press("Enter");
    expect(await inPreview(), "the skip link puts the focus on the preview's first link");
    await page.keyboard.press("Enter");
    await waitShown("Chapter1.html");
    await page.keyboard.press("Tab");
    expect(await inPreview(), "after a link followed with Enter, Tab reaches a link of the page it shows");
    // The list's Tab stop is on the page shown.
    await page.click('#pages button[data-nom="Main.html"]');
    await waitShown("Main.html");
    await page.focus('#pages button[tabindex="0"]');
    for (const [key, name] of [
      ["ArrowDown", "Chapter1.html"],
      ["ArrowDown", "Chapter2.html"],
      ["End", "Notes.html"],
      ["ArrowUp", "Chapter2.html"],
      ["Home", "Main.html"],
    ]) {
      await page.keyboard.press(key);
      expect(
        (await page.evaluate(() => document.activeElement.dataset.nom)) === name,
        `${key} in the list moves the focus to ${name}`,
      );
    }
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
    await waitShown("Chapter1.html");
    expect(
      (
        await page.$$eval("#pages button", (b) => b.filter((x) => x.tabIndex === 0).map((x) => x.dataset.nom))
      ).join() === "Chapter1.html",
      "the list's Tab stop follows the arrow keys",
    );
  },
);

check(
  "on a phone the preview starts on the first screen, every control 24 px tall or more",
  async ({ page, origin }) => {
    const { waitShown, convertAndCompare } = await openTool(page, origin);
    // On a phone (390 and 360 px): the preview starts on the first screen
    // after a conversion, the console folded and shown on demand; every
    // control and list entry at least 24 px tall; the 80-column page wraps,
    // with no link's label cut or hidden.
    const wide80 = utf8Guide(
      "wide.guide",
      `@node Main "Eighty columns"\n${"x".repeat(60)} @{"a link far on the line" link Other}\n` +
        `${"y".repeat(79)}\n@{"a label of forty characters, for a link" link Other} and ` +
        `${"z".repeat(50)} @{"a short one" link Other}. ` +
        `@{"a label much longer than the narrow screens are wide, which has to wrap somewhere" link Other}\n` +
        "@endnode\n@node Other\nother\n@endnode\n",
    );
    for (const width of [390, 360]) {
      await page.setViewportSize({ width, height: 844 });
      await page.evaluate(() => window.scrollTo(0, 0));
      await convertAndCompare(wide80, "", `wide.guide at ${width} px`);
      await waitShown("Main.html");
      const phone = await page.evaluate(() => {
        const cadre = document.getElementById("cadre");
        const doc = cadre.contentDocument;
        const small = [...document.querySelectorAll("button, input, select, summary, [role=option]")]
          .filter((e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== "hidden")
          .filter((e) => e.getBoundingClientRect().height < 24)
          .map((e) => e.id || e.textContent.trim().slice(0, 20) || e.tagName);
        const links = [...doc.querySelectorAll("a")].map((a) => ({
          rects: a.getClientRects().length,
          right: a.getBoundingClientRect().right,
          // A short label stays on one line; a longer one may wrap within it.
          whole:
            a.textContent.length > 25 ||
            (a.getClientRects().length === 1 &&
              a.getBoundingClientRect().height < 2 * parseFloat(getComputedStyle(a).fontSize)),
        }));
        return {
          top: cadre.getBoundingClientRect().top,
          height: innerHeight,
          consoleOpen: document.getElementById("console-repliee").open,
          small,
          links,
          overflow: doc.documentElement.scrollWidth - doc.documentElement.clientWidth,
          frameWidth: doc.documentElement.clientWidth,
          font: parseFloat(getComputedStyle(doc.querySelector("pre")).fontSize),
        };
      });
      expect(
        phone.top + 150 <= phone.height,
        `at ${width} px the preview starts on the first screen after a conversion (at ${phone.top.toFixed(0)} px)`,
      );
      expect(!phone.consoleOpen, `at ${width} px the console is folded`);
      expect(phone.small.length === 0, `at ${width} px every control is at least 24 px tall (${phone.small})`);
      const looseLong = await page.evaluate(looseLinks);
      expect(
        phone.overflow <= 0 &&
          phone.font >= 12 &&
          phone.links.every((l) => l.right <= phone.frameWidth && l.whole) &&
          looseLong.length === 0,
        `at ${width} px the 80-column page is readable, its link labels whole (${JSON.stringify(phone)}; loose: ${looseLong})`,
      );
      await page.click("#console-repliee summary");
      expect(await page.isVisible("#console"), `at ${width} px the console shows on demand`);
      // The sample guide's "another guide." keeps its full stop on its line.
      await convertAndCompare(sample, "", `the sample guide at ${width} px`);
      await waitShown("Main.html");
      const loose = await page.evaluate(looseLinks);
      expect(
        loose.length === 0,
        `at ${width} px no line of the sample guide starts with what follows a link (${loose})`,
      );
    }
    await page.setViewportSize({ width: 1280, height: 860 });
  },
);

check(
  "axe-core finds no serious or critical violation, before and after a conversion, at 1280 and 390 px",
  async ({ page, context, origin }) => {
    await openTool(page, origin);
    // axe-core: no serious or critical violation on the page before and
    // after a conversion, at 1280 and 390 px, light and dark (the preview's
    // pages are the converter's, checked by their own check).
    const axeViolations = async (tab) => {
      if (!(await tab.evaluate(() => typeof window.axe !== "undefined"))) await tab.addScriptTag({ path: axeScript });
      return tab.evaluate(async () => {
        const result = await window.axe.run({ exclude: [["#cadre"]] }, { resultTypes: ["violations"] });
        return result.violations
          .filter((v) => v.impact === "serious" || v.impact === "critical")
          .map((v) => `${v.id} (${v.nodes.map((n) => n.target.join(" ")).join(", ")})`);
      });
    };
    const sixty = utf8Guide("sixty.guide", `${manyNodes(60)}@node Node5\nagain\n@endnode\n`);
    for (const scheme of ["light", "dark"]) {
      for (const width of [1280, 390]) {
        const fresh = await context.newPage();
        await fresh.emulateMedia({ colorScheme: scheme });
        await fresh.setViewportSize({ width, height: 844 });
        await fresh.goto(`${origin}/index.html`);
        const before = await axeViolations(fresh);
        expect(before.length === 0, `axe-core at ${width} px, ${scheme}, before a conversion: ${before.join("; ")}`);
        // The sample guide with its links report open, then a guide long
        // enough for the filter box, with a repeated node for the pages not
        // in the result.
        for (const [what, guide] of [
          ["the sample guide", sample],
          ["a guide of 60 nodes", sixty],
        ]) {
          await fresh.evaluate(() => {
            document.body.dataset.etat = "";
          });
          await fresh.setInputFiles("#fichier", guide);
          await fresh.waitForFunction(() => document.body.dataset.etat === "converti");
          if (what === "the sample guide") await fresh.click("#liens summary");
          const after = await axeViolations(fresh);
          expect(
            after.length === 0,
            `axe-core at ${width} px, ${scheme}, after converting ${what}: ${after.join("; ")}`,
          );
        }
        await fresh.close();
      }
    }
  },
);

check(
  "the tool has a dark scheme, the preview keeps the pages as they are, and the placeholders are readable",
  async ({ page, origin }) => {
    const { waitShown, convertAndCompare } = await openTool(page, origin);
    // The dark scheme: the tool turns dark, the preview keeps the page as it
    // is.
    const luminance = (rgb) => {
      const [r, g, b] = rgb.match(/\d+/g).map(Number);
      return (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255;
    };
    const colours = async () =>
      page.evaluate(() => {
        const cadre = document.getElementById("cadre");
        const doc = cadre.contentDocument;
        return {
          background: getComputedStyle(document.body).backgroundColor,
          text: getComputedStyle(document.body).color,
          frame: getComputedStyle(cadre).backgroundColor,
          pageText: getComputedStyle(doc.querySelector("font") || doc.body).color,
          pageBackground: getComputedStyle(doc.documentElement).backgroundColor,
        };
      });
    await convertAndCompare(sample);
    await waitShown("Main.html");
    const light = await colours();
    await page.emulateMedia({ colorScheme: "dark" });
    const dark = await colours();
    expect(
      luminance(light.background) > 0.8 && luminance(dark.background) < 0.2 && luminance(dark.text) > 0.7,
      `the tool follows the dark colour scheme (${JSON.stringify(dark)})`,
    );
    expect(
      dark.frame === light.frame && dark.pageText === light.pageText && dark.pageBackground === light.pageBackground,
      `the preview keeps the page's colours in the dark scheme (${JSON.stringify(dark)} ${JSON.stringify(light)})`,
    );
    // The placeholders (the prefix's, the filter's) are readable, light and
    // dark: a contrast of 4.5:1 or more with their field.
    const contrast = (a, b) => {
      const lin = (rgb) => {
        const [r, g, bl] = rgb
          .match(/[\d.]+/g)
          .map(Number)
          .map((c) => {
            const v = c / 255;
            return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
          });
        return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
      };
      const [x, y] = [lin(a), lin(b)].sort((m, n) => n - m);
      return (x + 0.05) / (y + 0.05);
    };
    for (const scheme of ["light", "dark"]) {
      await page.emulateMedia({ colorScheme: scheme });
      const fields = await page.evaluate(() =>
        ["prefixe", "filtre"].map((id) => {
          const field = document.getElementById(id);
          return {
            id,
            text: getComputedStyle(field, "::placeholder").color,
            field: getComputedStyle(field).backgroundColor,
          };
        }),
      );
      for (const f of fields) {
        const ratio = contrast(f.text, f.field);
        expect(
          ratio >= 4.5,
          `the ${f.id} placeholder has a contrast of 4.5:1 or more, ${scheme} (${ratio.toFixed(2)}: ${f.text} on ${f.field})`,
        );
      }
    }
    // The screenshots: the sample guide converted, on a desktop and on a
    // phone, in the dark scheme and in the light one, as the user sees them
    // right after the conversion (a desktop scrolled back to the top).
    for (const [scheme, width, file] of [
      ["dark", 1280, darkScreenshot],
      ["dark", 390, darkNarrowScreenshot],
      ["light", 390, narrowScreenshot],
    ]) {
      await page.emulateMedia({ colorScheme: scheme });
      await page.setViewportSize({ width, height: width > 1000 ? 860 : 844 });
      await convertAndCompare(sample);
      await waitShown("Main.html");
      await page.evaluate((desktop) => {
        document.activeElement.blur();
        if (desktop) window.scrollTo(0, 0);
      }, width > 1000);
      await page.screenshot({ path: file });
    }
    await page.emulateMedia({ colorScheme: "light" });
    await page.setViewportSize({ width: 1280, height: 860 });
  },
);

check(
  "a screen reader hears the title of each page opened, and the zip's progress and end",
  async ({ page, origin }) => {
    const h = helpers(page);
    await page.goto(`${origin}/index.html`);
    await h.convert(sample);
    await page.evaluate(() => {
      window.heard = [];
      const discret = document.getElementById("discret");
      new MutationObserver(() => window.heard.push(discret.textContent.trim())).observe(discret, {
        childList: true,
        characterData: true,
        subtree: true,
      });
    });
    await h.cadre.locator("text=The first chapter").click();
    await h.waitShown("Chapter1.html");
    await page.goBack();
    await h.waitShown("Main.html");
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#telecharger")]);
    await download.path();
    await h.until("the zip is offered", () => document.body.dataset.zip === "pret");
    await page.waitForTimeout(200);
    const heard = await page.evaluate(() => window.heard);
    expect(heard[0] === "Chapter one" && heard[1] === "Pagesmith sample guide", `each page's title is said (${heard})`);
    // The zip: the guide's pages, entry and log, the index and the report (9
    // files), and the search's page, program, index, texts and words' parts.
    expect(
      heard.includes("Building the zip") && heard[heard.length - 1] === "The zip is ready: sample.zip, 33 files",
      `the zip is told (${heard})`,
    );
    expect((await page.getAttribute("#discret", "role")) === "status", "the words go to a status region");
  },
);

check(
  "the table, the warnings and the search results pass axe-core and work from the keyboard, light and dark, 1280 and 390 px",
  async ({ page, origin }) => {
    const h = helpers(page);
    const [a, b, hub] = linkedSet();
    const odd = guideFile("odd.guide", '@database odd.guide\n@autor me\n@node Main "Odd"\nhub hub\n@endnode\n');
    for (const scheme of ["light", "dark"]) {
      for (const width of [1280, 390]) {
        await page.emulateMedia({ colorScheme: scheme });
        await page.setViewportSize({ width, height: 844 });
        await page.goto(`${origin}/index.html`);
        await h.convert([a, b, hub, odd]);
        await page.fill("#cherche", "hub");
        await page.press("#cherche", "Enter");
        await h.until("the search ends", () => document.getElementById("trouves").dataset.fini !== undefined);
        await page.selectOption("#guides", "3");
        await h.waitShown("Main.html");
        await page.evaluate(() => {
          document.getElementById("avertissements").open = true;
        });
        if (!(await page.evaluate(() => typeof window.axe !== "undefined")))
          await page.addScriptTag({ path: axeScript });
        const violations = await page.evaluate(async () => {
          const result = await window.axe.run({ exclude: [["#cadre"]] }, { resultTypes: ["violations"] });
          return result.violations
            .filter((v) => v.impact === "serious" || v.impact === "critical")
            .map((v) => `${v.id} (${v.nodes.map((n) => n.target.join(" ")).join(", ")})`);
        });
        expect(violations.length === 0, `axe-core at ${width} px, ${scheme}: ${violations.join("; ")}`);
      }
    }
    // The table from the keyboard: a header sorts on Enter, a row's guide
    // opens on Enter.
    await page.focus('#tableau-guides button[data-cle="pages"]');
    await page.keyboard.press("Enter");
    await page.keyboard.press("Enter");
    const first = await page.$eval("#tableau-corps tr", (r) => r.cells[0].textContent);
    expect(first === "hub.guide", `Enter on a header sorts the table (${first})`);
    expect(
      (await page.evaluate(() => document.activeElement.dataset.cle)) === "pages",
      "the header keeps the focus once sorted",
    );
    await page.focus('#tableau-corps button:text-is("a.guide")');
    await page.keyboard.press("Enter");
    await h.until("a.guide opens", () => document.getElementById("cadre").dataset.guide === "a.guide");
  },
);

check("every target is 24 px at least on a phone, the skip link included, light and dark", async ({ page, origin }) => {
  const h = helpers(page);
  await page.setViewportSize({ width: 390, height: 844 });
  await page.goto(`${origin}/index.html`);
  await h.convert(sample);
  for (const scheme of ["light", "dark"]) {
    await page.emulateMedia({ colorScheme: scheme });
    await page.focus("#titre-resultat");
    await page.keyboard.press("Tab");
    const skip = await page.evaluate(() => {
      const a = document.activeElement;
      const r = a.getBoundingClientRect();
      return { id: a.id, width: r.width, height: r.height };
    });
    expect(
      skip.id === "saut" && skip.height >= 24 && skip.width >= 24,
      `the skip link is 24 px or more (${JSON.stringify(skip)})`,
    );
    const small = await page.evaluate(() =>
      [...document.querySelectorAll("button, input, select, summary, a[href], [role=option], [tabindex]")]
        // A region that scrolls takes the focus for the keyboard, and is no
        // target to hit.
        .filter((e) => e.getClientRects().length > 0 && e.id !== "saut" && !e.matches("pre, ul, ol"))
        .map((e) => ({ what: e.id || e.textContent.trim().slice(0, 30) || e.tagName, r: e.getBoundingClientRect() }))
        .filter(({ r }) => r.height < 24 || r.width < 24)
        .map(({ what, r }) => `${what} ${Math.round(r.width)}x${Math.round(r.height)}`),
    );
    expect(small.length === 0, `in the ${scheme} scheme, every target is 24 px or more (${small.join(", ")})`);
  }
});

check(
  "after every conversion the preview starts on the first screen, desktop and phone, and the list is as wide as its titles",
  async ({ page, origin }) => {
    const h = helpers(page);
    await page.goto(`${origin}/index.html`);
    const sets = [
      ["one guide", [sample]],
      ["a set", [...linkedSet(), longTitles()]],
    ];
    for (const [width, height] of [
      [1280, 800],
      [390, 844],
    ]) {
      await page.setViewportSize({ width, height });
      for (const [what, paths] of sets) {
        await h.convert(paths);
        await h.until("a page is shown", () => document.getElementById("cadre").dataset.nom !== undefined);
        const top = await page.evaluate(() => document.getElementById("cadre").getBoundingClientRect().top);
        expect(
          top >= 0 && top <= height - 250,
          `${what} at ${width} px: the preview starts on the first screen, 250 px of it at least (its top at ${top.toFixed(0)} px of ${height})`,
        );
      }
    }
    await page.setViewportSize({ width: 1280, height: 800 });
    await h.convert([longTitles()]);
    const cut = await page.$$eval("#pages button", (b) => b.filter((x) => x.scrollWidth > x.clientWidth).length);
    const wide = await page.evaluate(
      () => document.querySelector("#pages-et-apercu nav").getBoundingClientRect().width,
    );
    expect(cut === 0, `at 1280 px no title of the list is cut (${cut} cut, the list ${wide.toFixed(0)} px wide)`);
  },
);
