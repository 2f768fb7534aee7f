// "How to cite": the software and the papers of the models behind the results on the page, from
// the library's own list of references (what meltredox-batch --cite prints): the one-melt
// calculator shows every published model beside this one, a table the models chosen for it.
const element = (id) => document.getElementById(id);
let bibUrl = null;

function tableShown() {
  return element('tab-table').getAttribute('aria-selected') === 'true';
}

function chosenModels() {
  if (!tableShown()) {
    return 'all';
  }
  return [...document.querySelectorAll('input[name="table-model"]:checked')].map((box) => box.value).join(',');
}

function show(library) {
  const models = chosenModels();
  const cited = library.citations(models);
  const list = element('cite-list');
  if (cited.error) {
    list.replaceChildren();
    element('cite-bibtex').textContent = cited.error;
    return;
  }
  element('cite-scope').textContent = tableShown()
    ? `For a table computed with ${models ? `the models chosen (${models.split(',').join(', ')})` : 'no published model'}: the software and the papers its columns come from.`
    : 'For the results of the one-melt calculator, which shows every published model beside this one: the software and the papers they come from. A table cites the models chosen for it.';
  list.replaceChildren(...cited.references.map((reference) => {
    const item = document.createElement('li');
    item.dataset.key = reference.key;
    const used = document.createElement('span');
    used.className = 'used-for';
    used.textContent = ` (${reference.usedFor})`;
    item.append(reference.text, used);
    return item;
  }));
  const bibtex = cited.references.map((reference) => reference.bibtex).join('\n');
  element('cite-bibtex').textContent = bibtex;
  if (bibUrl) {
    URL.revokeObjectURL(bibUrl);
  }
  bibUrl = URL.createObjectURL(new Blob([bibtex], { type: 'application/x-bibtex' }));
  element('cite-download').href = bibUrl;
}

export function setUpCitePanel(library) {
  show(library);
  for (const tab of document.querySelectorAll('.tabs [role="tab"]')) {
    tab.addEventListener('click', () => show(library));
  }
  document.addEventListener('change', (event) => {
    if (event.target.name === 'table-model') {
      show(library);
    }
  });
}
