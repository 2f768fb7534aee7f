// The licence of meltredox and the notices of the code of others that the page holds, shown
// when asked for (the page's own files LICENSE.txt and THIRD-PARTY.md, or the one-file page's).
import { assetText } from './assets.js';

export function setUpNoticesPanel() {
  const panel = document.getElementById('notices');
  panel.addEventListener('toggle', async () => {
    const text = document.getElementById('notices-text');
    if (!panel.open || text.textContent) {
      return;
    }
    try {
      const [licence, notices] = await Promise.all([assetText('LICENSE.txt'), assetText('THIRD-PARTY.md')]);
      text.textContent = `${licence}\n\n${notices}`;
    } catch (error) {
      text.textContent = `The notices could not be loaded: ${error.message}`;
    }
  });
}
