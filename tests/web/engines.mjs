// The three browser engines behind one small interface, so each test runs
// in all of them with real keyboard and mouse events:
//   chromium  Debian's Chromium under playwright-core
//   firefox   Debian's Firefox ESR under puppeteer-core (WebDriver BiDi)
//   webkit    WebKitGTK's MiniBrowser under WebKitWebDriver and
//             selenium-webdriver, on an X server of its own (Xvfb)
// A browser gives tabs; a tab goes to addresses, evaluates functions in the
// page, moves and presses the mouse in CSS pixels of the viewport, types,
// and collects console errors where the engine lets them be read.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { launchChromium } from './browser.mjs';

export const kEngines = ['chromium', 'firefox', 'webkit'];

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

class Tab {
  constructor(engine) {
    this.engine = engine;
    this.errors = [];
    this.consoleReadable = true;
  }
  // Polls fn(arg) in the page until it is truthy. A page whose main
  // thread never answers fails the wait too, instead of holding it.
  async waitFor(fn, arg, timeout = 60000, what = String(fn)) {
    const until = Date.now() + timeout;
    while (true) {
      let timer = 0;
      const v = await Promise.race([
        this.eval(fn, arg).catch(() => false),
        new Promise((resolve) => { timer = setTimeout(() => resolve(false), 10000); }),
      ]);
      clearTimeout(timer);
      if (v) return v;
      if (Date.now() > until) throw new Error(`${this.engine}: timed out waiting for ${what}`);
      await sleep(50);
    }
  }
  async box(selector) {
    return this.eval((s) => {
      const r = document.querySelector(s).getBoundingClientRect();
      return { x: r.left, y: r.top, width: r.width, height: r.height };
    }, selector);
  }
}

// playwright's page (Chromium) and puppeteer's page (Firefox) are alike.
class PuppetTab extends Tab {
  constructor(engine, page, context) {
    super(engine);
    this.page = page;
    this.context = context;
    page.on('console', (m) => { if (m.type() === 'error') this.errors.push(m.text()); });
    page.on('pageerror', (e) => this.errors.push(e.message));
  }
  async goto(url) {
    await this.page.goto(url);
  }
  async reload() {
    await this.page.reload();
  }
  async eval(fn, arg) {
    return this.page.evaluate(fn, arg);
  }
  async move(x, y) {
    await this.page.mouse.move(x, y);
  }
  async down() {
    await this.page.mouse.down();
  }
  async up() {
    await this.page.mouse.up();
  }
  async press(key) {
    await this.page.keyboard.press(key);
  }
  async type(text) {
    await this.page.keyboard.type(text);
  }
  async click(selector) {
    await this.page.click(selector);
  }
  async fill(selector, text) {
    await this.eval(([s, t]) => { document.querySelector(s).value = t; }, [selector, text]);
  }
  async screenshot(file) {
    await this.page.screenshot({ path: file });
  }
  async close() {
    await (this.context || this.page).close();
  }
}

class SeleniumTab extends Tab {
  constructor(driver, webdriver) {
    super('webkit');
    this.driver = driver;
    this.wd = webdriver;
    // WebKitWebDriver offers no console log (no BiDi): the page's own
    // status is what the tests read there.
    this.consoleReadable = false;
    this.x = 0;
    this.y = 0;
  }
  async goto(url) {
    await this.driver.get(url);
  }
  async reload() {
    await this.driver.navigate().refresh();
  }
  async eval(fn, arg) {
    return this.driver.executeScript(`return (${fn})(arguments[0]);`, arg);
  }
  actions() {
    return this.driver.actions({ async: true });
  }
  // WebKitWebDriver takes whole viewport coordinates only: the pixel whose
  // middle was asked for.
  async move(x, y) {
    this.x = Math.floor(x);
    this.y = Math.floor(y);
    await this.actions().move({ x: this.x, y: this.y, origin: 'viewport' }).perform();
  }
  async down() {
    await this.actions().move({ x: this.x, y: this.y, origin: 'viewport' }).press().perform();
  }
  async up() {
    await this.actions().move({ x: this.x, y: this.y, origin: 'viewport' }).release().perform();
  }
  key(name) {
    const { Key } = this.wd;
    // selenium's ENTER is the keypad's Enter; RETURN is Return.
    const keys = { Enter: Key.RETURN, Tab: Key.TAB, Backspace: Key.BACK_SPACE, F12: Key.F12,
      Escape: Key.ESCAPE };
    return keys[name] ?? name;
  }
  async press(name) {
    await this.actions().sendKeys(this.key(name)).perform();
  }
  async type(text) {
    await this.actions().sendKeys(text).perform();
  }
  async click(selector) {
    await (await this.driver.findElement(this.wd.By.css(selector))).click();
  }
  async fill(selector, text) {
    await this.eval(([s, t]) => { document.querySelector(s).value = t; }, [selector, text]);
  }
  async screenshot(file) {
    const { writeFileSync } = await import('node:fs');
    writeFileSync(file, Buffer.from(await this.driver.takeScreenshot(), 'base64'));
  }
  async close() {}
}

async function launchFirefox(home, serviceWorkers) {
  const { default: puppeteer } = await import('puppeteer-core');
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: true,
    env: { ...process.env, HOME: home },
    // Downloads go to HOME/Downloads without a question.
    extraPrefsFirefox: {
      'dom.serviceWorkers.enabled': serviceWorkers,
      'browser.download.folderList': 1,
      'browser.download.useDownloadDir': true,
      'browser.download.always_ask_before_handling_new_types': false,
      'browser.download.start_downloads_in_tmp_dir': false,
    },
  });
  return {
    engine: 'firefox',
    async tab({ width, height }) {
      const page = await browser.newPage();
      await page.setViewport({ width, height });
      return new PuppetTab('firefox', page, null);
    },
    async close() {
      await browser.close().catch(() => {});
    },
  };
}

async function launchChromiumEngine() {
  const browser = await launchChromium();
  return {
    engine: 'chromium',
    browser,
    async tab({ width, height, deviceScaleFactor = 1, serviceWorkers = false }) {
      const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor,
                                                 acceptDownloads: true,
                                                 serviceWorkers: serviceWorkers ? 'allow' : 'block' });
      return new PuppetTab('chromium', await context.newPage(), context);
    },
    async close() {
      await browser.close().catch(() => {});
    },
  };
}

// Debian puts the MiniBrowser in the multiarch library folder.
export function findMiniBrowser() {
  const multiarch = process.env.KD_MULTIARCH || '';
  const candidates = [path.join('/usr/lib', multiarch, 'webkit2gtk-4.1', 'MiniBrowser')];
  const found = candidates.find((p) => multiarch && existsSync(p));
  if (!found) throw new Error('MiniBrowser not found (Debian package libwebkit2gtk-4.1-0)');
  return found;
}

// Xvfb on a display of its own; resolves to the display's name.
function startXvfb(children) {
  const x = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1200x24', '-nolisten', 'tcp',
    '-noreset'], { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  children.push(x);
  return new Promise((resolve, reject) => {
    let out = '';
    x.stdio[3].on('data', (d) => {
      out += d;
      if (out.includes('\n')) resolve(`:${out.trim()}`);
    });
    x.on('exit', (code) => reject(new Error(`Xvfb ended with ${code}`)));
  });
}

async function launchWebKit(home, { width, height }) {
  const { default: webdriver } = await import('selenium-webdriver');
  const { default: remote } = await import('selenium-webdriver/remote/index.js');
  // Found before anything starts: a failure below must not leave an X
  // server or a driver behind to keep the test process alive.
  const binary = findMiniBrowser();
  const children = [];
  let service = null;
  let driver = null;
  try {
    const display = await startXvfb(children);
    const env = { ...process.env, DISPLAY: display, HOME: home };
    service = new remote.DriverService.Builder('/usr/bin/WebKitWebDriver').setLoopback(true)
      .setEnvironment(env).build();
    const address = await service.start(30000);
    const caps = new webdriver.Capabilities({
      browserName: 'MiniBrowser',
      'webkitgtk:browserOptions': { binary, args: ['--automation'] },
    });
    driver = await new webdriver.Builder().usingServer(address).withCapabilities(caps).build();
    // The window's own bars take some of it from the viewport.
    await driver.manage().window().setRect({ width, height });
  } catch (e) {
    if (driver) await driver.quit().catch(() => {});
    if (service) await service.kill().catch(() => {});
    for (const c of children) c.kill();
    throw e;
  }
  const tab = new SeleniumTab(driver, webdriver);
  return {
    engine: 'webkit',
    home,
    // One window, reused: each test goes to its own address.
    async tab() {
      tab.errors = [];
      return tab;
    },
    async close() {
      await driver.quit().catch(() => {});
      await service.kill().catch(() => {});
      for (const c of children) c.kill();
    },
  };
}

// A browser of the engine, with a HOME of its own (downloads land there).
// Service workers are off unless asked for (Chromium: a tab's option), so
// a page without the isolation headers stays on one thread.
export async function launch(engine, { viewport = { width: 1300, height: 1010 },
                                       serviceWorkers = false } = {}) {
  const home = mkdtempSync(path.join(tmpdir(), `kd-${engine}-home-`));
  let b;
  if (engine === 'chromium') b = await launchChromiumEngine();
  else if (engine === 'firefox') b = await launchFirefox(home, serviceWorkers);
  else if (engine === 'webkit') b = await launchWebKit(home, viewport);
  else throw new Error(`unknown engine ${engine}`);
  const close = b.close;
  b.home = home;
  b.close = async () => {
    await close();
    rmSync(home, { recursive: true, force: true });
  };
  return b;
}
