import { APP_NAME } from '../env/appManifest';
import { useTranslation } from '../i18n/useTranslation';
import { Button } from '../ui/Button';
import { CenteredActions, CenteredArt, CenteredText, CenteredView } from '../ui/CenteredView';

function describe(error: unknown): string | undefined {
  if (error instanceof Error) return error.message;
  if (typeof error === 'string') return error;
  return undefined;
}

/**
 * The last stop for errors nothing else handled (a font that failed to load, a screen chunk that
 * could not be fetched after an update). Reloading is the only recovery that always works.
 */
export function RootErrorView({ error }: { error: unknown }) {
  const { t } = useTranslation();
  return (
    <CenteredView testId="root-error" role="alert" landmark>
      <CenteredArt icon="error" />
      <h1>
        {t('errors.somethingWentWrong', 'Something went wrong in {{appName}}', {
          appName: APP_NAME,
        })}
      </h1>
      <CenteredText>{describe(error) ?? t('errors.unknown', 'Unknown error')}</CenteredText>
      <CenteredActions>
        <Button variant="primary" onClick={() => window.location.reload()}>
          {t('actions.reload', 'Reload')}
        </Button>
      </CenteredActions>
    </CenteredView>
  );
}
