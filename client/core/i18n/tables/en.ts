// One chunk per language: its tables are fetched together the first time it is needed.
const tables: Record<string, unknown> = import.meta.glob(
  '../../../../resources/locales/en/*.json',
  {
    eager: true,
    import: 'default',
  },
);

export default tables;
