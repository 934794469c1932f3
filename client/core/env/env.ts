import { getEnvConfig, type EnvConfig } from './envConfig';

function resolveEnv(): EnvConfig {
  const config = getEnvConfig();
  if (config.isDev) console.log('ENV', config);
  return config;
}

/** The deployment settings of this page, resolved when first imported. */
export const ENV: EnvConfig = resolveEnv();
