// Runs the host's page script, exactly as generated, against a stand-in for the
// browser's web-message channel, and answers it with a reply statement that the
// host's own code wrote. Usage: node script_harness.js <folder>
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const folder = process.argv[2];
const script = fs.readFileSync(path.join(folder, 'web_api.js'), 'utf8');
const reply = JSON.parse(fs.readFileSync(path.join(folder, 'reply.json'), 'utf8'));

function newPage() {
  const posted = [];
  const listeners = [];
  const page = vm.createContext({ Date, Math, JSON, Promise, Error, String });
  page.window = page;
  page.window.chrome = {
    webview: {
      postMessage: (message) => posted.push(message),
      addEventListener: (name, listener) => listeners.push({ name, listener }),
    },
  };
  vm.runInContext(script, page, { filename: 'web_api.js' });
  // What the browser does when the host posts a text to the page.
  const hostPosts = (data) => listeners.filter((l) => l.name === 'message').forEach((l) => l.listener({ data }));
  return { page, posted, hostPosts };
}

// The host's reply to one request, run in the page as the browser would.
function answer(page, callbackId) {
  vm.runInContext(reply.statement.replace('CALLBACK', callbackId), page);
}

const tests = {
  'every line ends with CR LF'() {
    assert.ok(script.endsWith('\r\n'));
    assert.equal(script.replace(/\r\n/g, '').search(/[\r\n]/), -1);
  },

  'seventeen namespaces, existing ones kept'() {
    const { page } = newPage();
    const names = ['dialogs', 'files', 'directory', 'shell', 'system', 'window', 'variables', 'registry', 'appMenu',
      'trayMenu', 'app', 'browser', 'events', 'styles', 'clipboard', 'hotkey', 'storage'];
    assert.deepEqual(Object.keys(page.window.web), names);
    for (const name of names) assert.equal(typeof page.window.web[name], 'object');
    const mine = page.window.web.files;
    vm.runInContext(script, page);
    assert.equal(page.window.web.files, mine);
  },

  async 'getTitle posts its request and settles on the host reply'() {
    const { page, posted } = newPage();
    const before = Date.now();
    const title = page.window.web.window.getTitle();
    assert.equal(posted.length, 1);
    assert.equal(typeof posted[0], 'string');
    const message = JSON.parse(posted[0]);
    assert.deepEqual(Object.keys(message), ['type', 'callbackId']);
    assert.equal(message.type, 'web.window.getTitle');
    const id = message.callbackId.match(/^webWindowGetTitleCallback_(\d+)_([0-9a-z]{1,9})$/);
    assert.ok(id, message.callbackId);
    assert.ok(Number(id[1]) >= before && Number(id[1]) <= Date.now());
    assert.equal(typeof page.window[message.callbackId], 'function');
    answer(page, message.callbackId);
    assert.equal(await title, reply.title);
    assert.equal(page.window[message.callbackId], undefined);
  },

  async 'two calls, two ids, each settled by its own reply'() {
    const { page, posted } = newPage();
    const first = page.window.web.window.getTitle();
    const second = page.window.web.window.getTitle();
    const ids = posted.map((text) => JSON.parse(text).callbackId);
    assert.notEqual(ids[0], ids[1]);
    let firstDone = false;
    first.then(() => { firstDone = true; });
    answer(page, ids[1]);
    assert.equal(await second, reply.title);
    assert.equal(firstDone, false);
    assert.equal(typeof page.window[ids[0]], 'function');
    answer(page, ids[0]);
    assert.equal(await first, reply.title);
  },

  async 'system section: messages and settlements'() {
    const { page, posted } = newPage();
    const web = page.window.web;
    const last = () => JSON.parse(posted[posted.length - 1]);
    const settle = (...args) => page.window[last().callbackId](...args);

    const output = web.shell.command({ command: 'echo hi' });
    assert.deepEqual(Object.keys(last()), ['type', 'callbackId', 'command', 'workingDir', 'showWindow', 'windowBehavior']);
    assert.equal(last().type, 'web.shell.command');
    assert.match(last().callbackId, /^webShellCommandCallback_\d+_[0-9a-z]{1,9}$/);
    assert.deepEqual([last().command, last().workingDir, last().showWindow, last().windowBehavior], ['echo hi', '', false, 3]);
    settle(null, 'Missing command parameter');
    assert.equal(await output, null);
    web.shell.command({ command: 'x', showWindow: true, windowBehavior: 0 });
    assert.deepEqual([last().showWindow, last().windowBehavior], [true, 0]);

    web.shell.execute({ filePath: 'a.txt' });
    assert.deepEqual(last(), { type: 'web.shell.execute', callbackId: last().callbackId, filePath: 'a.txt', arguments: '', workingDir: '' });
    web.shell.showInExplorer({ filePath: 'C:\\x' });
    assert.equal(last().filePath, 'C:\\x');

    for (const argument of ['abc', { text: 'abc' }]) {
      const written = web.clipboard.writeText(argument);
      assert.equal(last().type, 'web.clipboard.writeText');
      assert.equal(last().text, 'abc');
      settle(true, null);
      assert.equal(await written, true);
    }
    const refused = web.clipboard.writeText({});
    assert.equal(last().text, '');
    settle(false, 'Invalid NUL character in text');
    await assert.rejects(refused, { message: 'Invalid NUL character in text' });
    const read = web.clipboard.readText();
    assert.deepEqual(Object.keys(last()), ['type', 'callbackId']);
    settle('a\nb', null);
    assert.equal(await read, 'a\nb');

    const shown = web.system.notification({ name: 'n', title: 't', message: 'm' });
    assert.deepEqual([last().name, last().title, last().body], ['n', 't', 'm']);
    settle(true, true);
    assert.equal(await shown, true);

    const info = web.system.getSysInfo();
    assert.match(last().callbackId, /^webSystemGetSysInfoCallback_/);
    settle({ uniqueSystemId: 'x' });
    assert.equal((await info).uniqueSystemId, 'x');
    const failed = web.system.getSysInfo();
    settle(null);
    await assert.rejects(failed, { message: 'Failed to retrieve system information' });

    const opened = web.system.openUrl();
    assert.equal(last().url, '');
    settle(false);
    assert.equal(await opened, false);
    assert.equal(web.events.onNotificationClick, null);
  },

  async 'browser functions: members as given, undefined ones left out'() {
    const { page, posted } = newPage();
    const web = page.window.web;
    const last = () => JSON.parse(posted[posted.length - 1]);
    const navigated = web.browser.navigate();
    assert.deepEqual(Object.keys(last()), ['type', 'callbackId']);
    assert.match(last().callbackId, /^webBrowserNavigateCallback_/);
    page.window[last().callbackId](false);
    assert.equal(await navigated, false);
    web.browser.setZoom(1.5);
    assert.equal(last().zoomFactor, 1.5);
    web.browser.setUserAgent('Agent "7"');
    assert.equal(last().userAgent, 'Agent "7"');
    for (const name of ['back', 'forward', 'home', 'reload', 'reloadNoCache', 'getCurrentUrl', 'getPageTitle',
      'canGoBack', 'canGoForward', 'stop', 'getUserAgent', 'getZoom', 'print']) {
      web.browser[name]();
      assert.equal(last().type, `web.browser.${name}`);
    }
    assert.equal(web.events.onCloseQuery, null);
  },

  'a close question from the host: the page hook, else the window closes'() {
    const { page, posted, hostPosts } = newPage();
    hostPosts('web.events.closeQuery');
    assert.deepEqual(posted, ['web.app.close']);
    let asked = 0;
    page.window.web.events.onCloseQuery = () => { asked += 1; };
    hostPosts('web.events.closeQuery');
    hostPosts('something else');
    assert.equal(asked, 1);
    assert.equal(posted.length, 1);
  },

  async 'storage: options default to {}, a null value is sent as "null", failures reject'() {
    const { page, posted } = newPage();
    const set = page.window.web.storage.set({ key: 'k', value: null });
    const request = JSON.parse(posted[0]);
    assert.deepEqual(Object.keys(request), ['type', 'callbackId', 'key', 'value']);
    assert.equal(request.type, 'web.storage.set');
    assert.match(request.callbackId, /^webStorageSetCallback_\d+_[0-9a-z]{1,9}$/);
    assert.equal(request.value, 'null');
    vm.runInContext(`window.${request.callbackId}(true, "");`, page);
    assert.equal(await set, true);
    page.window.web.storage.get();
    assert.deepEqual(JSON.parse(posted[1]), { type: 'web.storage.get', callbackId: JSON.parse(posted[1]).callbackId, key: '' });
    const values = [[0, '0'], [false, 'false'], [undefined, '']];
    for (const [value, sent] of values) {
      page.window.web.storage.set({ key: 'k', value });
      assert.equal(JSON.parse(posted[posted.length - 1]).value, sent);
    }
    const refused = page.window.web.storage.set({ key: '' });
    vm.runInContext(`window.${JSON.parse(posted[posted.length - 1]).callbackId}(false, "Key cannot be empty");`, page);
    await assert.rejects(refused, { message: 'Key cannot be empty' });
    const write = page.window.web.storage.writeFile({ name: 'a' });
    vm.runInContext(`window.${JSON.parse(posted[posted.length - 1]).callbackId}(false, "");`, page);
    await assert.rejects(write, { message: 'Write failed' });
    const keys = page.window.web.storage.keys();
    vm.runInContext(`window.${JSON.parse(posted[posted.length - 1]).callbackId}(["b","a"]);`, page);
    assert.deepEqual(JSON.parse(JSON.stringify(await keys)), ['b', 'a']);
  },

  async 'variables: 0 and false are sent as text, the list parses'() {
    const { page, posted } = newPage();
    for (const [value, sent] of [[0, '0'], [false, 'false'], [null, ''], [undefined, ''], ['x', 'x']]) {
      page.window.web.variables.setVar('n', value);
      const request = JSON.parse(posted[posted.length - 1]);
      assert.deepEqual(Object.keys(request), ['type', 'callbackId', 'varName', 'varValue']);
      assert.equal(request.varValue, sent);
    }
    const refused = page.window.web.variables.setVar('', 'v');
    vm.runInContext(`window.${JSON.parse(posted[posted.length - 1]).callbackId}(false, "Missing required parameters");`, page);
    await assert.rejects(refused, { message: 'Missing required parameters' });
    const all = page.window.web.variables.getAllVars();
    vm.runInContext(`window.${JSON.parse(posted[posted.length - 1]).callbackId}("[{\\"key\\":\\"a\\",\\"value\\":\\"1\\"}]");`, page);
    assert.deepEqual(await all, [{ key: 'a', value: '1' }]);
    const broken = page.window.web.variables.getAllVars();
    vm.runInContext(`window.${JSON.parse(posted[posted.length - 1]).callbackId}("[");`, page);
    await assert.rejects(broken, /^Error: Failed to parse variables JSON: /);
  },

  async 'registry: wire names, text values, resolves with the second argument'() {
    const { page, posted } = newPage();
    const write = page.window.web.registry.writeValue({ keyPath: 'Software\\X', valueName: 'n', value: 0 });
    const request = JSON.parse(posted[0]);
    assert.deepEqual(request, {
      type: 'web.registry.writeValue', callbackId: request.callbackId, rootKey: 'HKEY_CURRENT_USER',
      key: 'Software\\X', name: 'n', value: '0', valueType: 'string',
    });
    vm.runInContext(`window.${request.callbackId}(false, "Registry value name is required");`, page);
    assert.equal(await write, 'Registry value name is required');
    page.window.web.registry.writeValue({ keyPath: 'K', valueName: 'n', value: false });
    assert.equal(JSON.parse(posted[1]).value, 'false');
    const exists = page.window.web.registry.keyExists({ keyPath: 'K' });
    assert.deepEqual(Object.keys(JSON.parse(posted[2])), ['type', 'callbackId', 'rootKey', 'key']);
    vm.runInContext(`window.${JSON.parse(posted[2]).callbackId}(true, true);`, page);
    assert.equal(await exists, true);
  },

  async 'hotkey: register without options rejects and posts nothing'() {
    const { page, posted } = newPage();
    await assert.rejects(page.window.web.hotkey.register());
    assert.equal(posted.length, 0);
    const registered = page.window.web.hotkey.register({ id: 1, key: 'f5', modifiers: 'Ctrl+Shift' });
    const request = JSON.parse(posted[0]);
    assert.deepEqual(request, {
      type: 'web.hotkey.register', callbackId: request.callbackId, id: 1, key: 'f5', modifiers: 'Ctrl+Shift',
      passthrough: false,
    });
    vm.runInContext(`window.${request.callbackId}(false, "Key is required");`, page);
    assert.equal(await registered, false);
    assert.equal(page.window.web.events.onHotkey, null);
  },

  async 'styles: the argument is sent unchanged and the reply is the value'() {
    const { page, posted } = newPage();
    const set = page.window.web.styles.setStyle('amber dusk');
    const request = JSON.parse(posted[0]);
    assert.deepEqual(Object.keys(request), ['type', 'callbackId', 'styleName']);
    assert.equal(request.styleName, 'amber dusk');
    vm.runInContext(`window.${request.callbackId}("amber dusk");`, page);
    assert.equal(await set, 'amber dusk');
  },

  async 'without the message channel the promise rejects'() {
    const { page } = newPage();
    delete page.window.chrome;
    await assert.rejects(page.window.web.window.getTitle());
  },
};

(async () => {
  let failed = 0;
  for (const [name, test] of Object.entries(tests)) {
    try {
      await test();
      console.log(`ok   ${name}`);
    } catch (error) {
      failed += 1;
      console.log(`FAIL ${name}\n${error.stack}`);
    }
  }
  process.exit(failed ? 1 : 0);
})();
